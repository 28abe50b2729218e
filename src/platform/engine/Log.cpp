// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Log.h"

#include <algorithm>
#include <mutex>

#include "platform/engine/LogSinks.h"
#include "platform/engine/Scene.h"

namespace salvo {
namespace {

// Sends each logged line to the sinks and then to the registered captures, under one mutex that
// also guards the sink settings. The level matters to the sinks alone; captures take a line of any
// level. A capture is listed by raw pointer from its constructor to its destructor, so it must
// lock to leave the list.
struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
};

LogState& State() {
    // Built at first use, so logging also works from the constructors of other static objects.
    static LogState state;
    return state;
}

}  // namespace

void LogCapture::Deliver(const std::vector<LogCapture*>& captures, std::string_view line) {
    const Scene* current = Scene::Current();
    // Scenes are compared by address and not dereferenced; a capture made without a scene takes
    // the line whatever scene is current.
    for (LogCapture* capture : captures)
        if (capture->scene_ == nullptr || capture->scene_ == current)
            capture->lines_.emplace_back(line);
}

void WriteLog(LogLevel level, std::string_view line) {
    LogState& state = State();
    // Holding the lock over both calls gives the sinks and the captures the same order of lines.
    // The mutex is not recursive, so nothing called from here may log.
    std::lock_guard lock(state.mutex);
    logsinks::Write(line, level);
    LogCapture::Deliver(state.captures, line);
}

void Log(std::string_view line) { WriteLog(LogLevel::kDebug, line); }

void LogNotice(std::string_view line) { WriteLog(LogLevel::kNotice, line); }

void LogTrace(std::string_view line) { WriteLog(LogLevel::kTrace, line); }

std::string SetLogFile(const std::string& path) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return logsinks::SetFile(path);
}

void SetLogToStderr(bool enabled) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    logsinks::SetStderr(enabled);
}

void SetLogVerbose(bool verbose) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    logsinks::SetVerbose(verbose);
}

LogCapture::LogCapture() { Register(); }

LogCapture::LogCapture(const Scene& scene) : scene_(&scene) { Register(); }

void LogCapture::Register() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& state = State();
    // Waits for a delivery in progress; after the erase no later line can reach the dying object.
    std::lock_guard lock(state.mutex);
    std::erase(state.captures, this);
}

bool LogCapture::Contains(std::string_view line) const { return Count(line) > 0; }

int LogCapture::Count(std::string_view line) const {
    // Counts whole lines that are equal to the text, not lines that merely contain it.
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

bool LogCapture::ContainsPrefix(std::string_view prefix) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.starts_with(prefix); });
}

}  // namespace salvo
