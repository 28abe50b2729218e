// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace salvo {

enum class LogLevel { kTrace, kDebug, kNotice };

// One plain line per call, to every live LogCapture and to the configured sinks: the log file
// takes every line, stderr only notices unless the run is verbose.
//
// What the program does, for whoever reads the log: stderr shows it in a verbose run only.
void Log(std::string_view line);
// What the player asked for (a game's result) or must know (a failure): stderr always shows it.
void LogNotice(std::string_view line);
// Per-frame detail (each sound played): the log file and captures only, even when verbose.
void LogTrace(std::string_view line);
void WriteLog(LogLevel level, std::string_view line);

// Adds a log file sink next to stderr; an empty path removes it. Returns why the file cannot be
// written (its folder missing, not a file, no permission), empty when it can.
std::string SetLogFile(const std::string& path);

// Silences the stderr sink (tests, or a quiet command line); captures still receive every line.
void SetLogToStderr(bool enabled);
// Lets stderr show the program's diagnostic lines too (--verbose).
void SetLogVerbose(bool verbose);

class Scene;

// Records every line logged while it lives, for tests and for the command-line tools; one made
// for a scene records only the lines logged in that scene (while it is current on the thread that
// logs), so scenes running side by side each read their own.
class LogCapture {
public:
    LogCapture();
    explicit LogCapture(const Scene& scene);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }
    [[nodiscard]] bool Contains(std::string_view line) const;
    [[nodiscard]] int Count(std::string_view line) const;
    [[nodiscard]] bool ContainsPrefix(std::string_view prefix) const;
    void Clear() { lines_.clear(); }

private:
    friend void WriteLog(LogLevel level, std::string_view line);
    // Hands a logged line to the captures that take it; the caller holds the log's lock.
    static void Deliver(const std::vector<LogCapture*>& captures, std::string_view line);
    void Register();
    const Scene* scene_ = nullptr;
    std::vector<std::string> lines_;
};

}  // namespace salvo
