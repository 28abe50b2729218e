// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace salvo::testing {

// What one run of the real `salvo` binary printed and returned.
struct SalvoRun {
    int exitCode = -1;
    std::string out;
    std::string err;

    [[nodiscard]] std::vector<std::string> ErrLines() const { return Lines(err); }
    [[nodiscard]] std::vector<std::string> OutLines() const { return Lines(out); }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        return lines;
    }
};

inline std::string SalvoBinary() { return TestBinaryDir() + "/src/app/salvo"; }

inline std::string ShellQuote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs salvo with the arguments, with config and data dirs of its own so that nothing of the
// user's is read or written.
// Runs salvo with its config and data dirs under `home`, which a later run may share.
inline SalvoRun RunSalvoBinaryIn(const std::filesystem::path& home,
                                 const std::vector<std::string>& args) {
    static int runs = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("salvo-run-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(dir);
    std::string command = "XDG_CONFIG_HOME=" + ShellQuote((home / "config").string()) +
                          " XDG_DATA_HOME=" + ShellQuote((home / "data").string()) + " " +
                          ShellQuote(SalvoBinary());
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    command +=
        " >" + ShellQuote((dir / "out").string()) + " 2>" + ShellQuote((dir / "err").string());
    const int status = std::system(command.c_str());
    SalvoRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(dir / "out");
    run.err = ReadFile(dir / "err");
    std::filesystem::remove_all(dir);
    return run;
}

// Runs salvo with config and data dirs of its own.
inline SalvoRun RunSalvoBinary(const std::vector<std::string>& args) {
    static int runs = 0;
    const auto home = std::filesystem::temp_directory_path() /
                      ("salvo-home-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    SalvoRun run = RunSalvoBinaryIn(home, args);
    std::filesystem::remove_all(home);
    return run;
}

}  // namespace salvo::testing
