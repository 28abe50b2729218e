#include "platform/engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace salvo {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::stderr_sink_mt> stderrSink;
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> fileSink;

    LogState() {
        stderrSink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        logger = std::make_shared<spdlog::logger>("salvo", stderrSink);
        logger->set_pattern("%v");
        logger->flush_on(spdlog::level::info);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log(std::string_view line) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.logger->info("{}", line);
    for (LogCapture* capture : state.captures) capture->lines_.emplace_back(line);
}

void SetLogFile(const std::string& path) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    auto& sinks = state.logger->sinks();
    if (state.fileSink) {
        sinks.erase(std::remove(sinks.begin(), sinks.end(), state.fileSink), sinks.end());
        state.fileSink.reset();
    }
    if (!path.empty()) {
        state.fileSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path);
        sinks.push_back(state.fileSink);
    }
}

void SetLogToStderr(bool enabled) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.stderrSink->set_level(enabled ? spdlog::level::trace : spdlog::level::off);
}

LogCapture::LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.captures, this);
}

bool LogCapture::Contains(std::string_view line) const { return Count(line) > 0; }

int LogCapture::Count(std::string_view line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

bool LogCapture::ContainsPrefix(std::string_view prefix) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.starts_with(prefix); });
}

}  // namespace salvo
