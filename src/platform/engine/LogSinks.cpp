// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/LogSinks.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace salvo::logsinks {
namespace {

// Writes lines through one spdlog logger whose sinks do the filtering: stderr has a threshold
// worked out from two flags, and the optional file sink takes what the logger passes. The flags
// and the sink list have no lock here, so callers must serialize the functions below.
struct Sinks {
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::stderr_sink_mt> stderrSink;
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> fileSink;
    bool stderrEnabled = true;
    bool verbose = false;

    Sinks() {
        stderrSink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        logger = std::make_shared<spdlog::logger>("salvo", stderrSink);
        logger->set_pattern("%v");
        // The logger's own level is checked before those of its sinks, so it must admit the lowest
        // level for trace lines to reach the file.
        logger->set_level(spdlog::level::trace);
        // Debug lines and above are flushed at once; trace lines may wait in the buffer, which
        // spares a flush for each.
        logger->flush_on(spdlog::level::debug);
        ApplyStderrLevel();
    }

    void ApplyStderrLevel() {
        // Being disabled outranks verbose. The lowest threshold is debug, so trace lines do not
        // show on stderr.
        stderrSink->set_level(!stderrEnabled ? spdlog::level::off
                              : verbose      ? spdlog::level::debug
                                             : spdlog::level::info);
    }
};

Sinks& State() {
    static Sinks sinks;
    return sinks;
}

}  // namespace

void Write(std::string_view line, LogLevel level) {
    switch (level) {
        case LogLevel::kTrace:
            // The line is an argument and not the format string, so braces in it are printed as
            // they stand.
            State().logger->trace("{}", line);
            break;
        case LogLevel::kDebug:
            State().logger->debug("{}", line);
            break;
        case LogLevel::kNotice:
            State().logger->info("{}", line);
            break;
    }
}

std::string SetFile(const std::string& path) {
    Sinks& state = State();
    auto& sinks = state.logger->sinks();
    if (state.fileSink) {
        // The old file sink goes first, so a failure further down leaves no file sink at all.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), state.fileSink), sinks.end());
        state.fileSink.reset();
    }
    if (path.empty()) return {};
    // spdlog would make the missing folders; a mistyped path should not grow a tree.
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and belongs to the current folder. The error argument
    // makes the check report failure instead of throwing.
    if (!parent.empty() && !std::filesystem::is_directory(parent, error))
        return "the folder " + parent.string() + " does not exist";
    if (std::filesystem::is_directory(path, error)) return path + " is a folder";
    try {
        // The constructor opens the file, appending to what it holds, and throws if it cannot;
        // fileSink then stays null.
        state.fileSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path);
    } catch (const spdlog::spdlog_ex& failure) {
        return failure.what();
    }
    sinks.push_back(state.fileSink);
    return {};
}

void SetStderr(bool enabled) {
    State().stderrEnabled = enabled;
    State().ApplyStderrLevel();
}

void SetVerbose(bool verbose) {
    State().verbose = verbose;
    State().ApplyStderrLevel();
}

}  // namespace salvo::logsinks
