// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Settings.h"

namespace salvo {

// What the command line asked for; flags not given stay empty, so the configuration file's
// values stand unless a flag overrides them.
struct CommandLineOptions {
    bool headless = false;
    // An OpenXR headset instead of the desktop window.
    bool xr = false;
    std::optional<long long> frames;
    std::optional<uint64_t> seed;
    bool realtime = false;
    std::optional<std::string> configPath;
    bool autoplay = false;
    int games = 1;
    // The first level given; a self-play run takes every level of `difficulties` in turn.
    std::optional<int> difficulty;
    std::vector<int> difficulties;
    std::optional<int> selfplay;
    // Self-play scenes run side by side, one per thread; the machine's cores by default.
    std::optional<int> jobs;
    // Where a self-play run draws its moves per game, .svg or .png.
    std::optional<std::string> selfPlayPlot;
    std::optional<std::string> dataDir;
    std::optional<std::string> server;
    std::optional<std::string> pin;
    bool open = false;
    // Watch a room's match instead of playing: a private room's PIN or an open room's name.
    std::optional<std::string> spectate;
    std::optional<double> timeScale;
    std::optional<std::string> screenshot;
    std::optional<std::string> player;
    std::optional<std::string> logFile;
    bool verbose = false;
    // The window's size, WIDTHxHEIGHT; a full-screen window takes the display's.
    std::optional<std::pair<int, int>> windowSize;
    bool fullscreen = false;
    bool showFrameRate = false;
    // The `scores` subcommand: print a leaderboard (the server's when one is configured), "Hard"
    // unless another is named.
    bool scores = false;
    std::string scoresBoard = "Hard";
    // Print the board as JSON, for scripts.
    bool scoresJson = false;
    // The `replay` subcommand: play a kept game in the window, or headless to print its result.
    std::optional<std::string> replayFile;
    int replaySpeed = 1;
};

struct CommandLineResult {
    CommandLineOptions options;
    // Set when the program ends here: 0 after --help, 2 after a bad flag.
    std::optional<int> exitCode;
    // The help text (for stdout) or the one error line (for stderr).
    std::string output;
};

// Parses the flags with CLI11. A bad flag or value gives exit code 2 and one line naming it.
[[nodiscard]] CommandLineResult ParseCommandLine(int argc, const char* const* argv);

// Lays the flags over settings already read from defaults and the configuration file.
void ApplyCommandLine(const CommandLineOptions& options, Settings& settings);

}  // namespace salvo
