#include "platform/engine/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/engine/Scene.h"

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
        logger->set_level(spdlog::level::debug);
        stderrSink->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::info);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void LogCapture::Deliver(const std::vector<LogCapture*>& captures, std::string_view line) {
    const Scene* current = Scene::Current();
    for (LogCapture* capture : captures)
        if (capture->scene_ == nullptr || capture->scene_ == current)
            capture->lines_.emplace_back(line);
}

void Log(std::string_view line) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.logger->info("{}", line);
    LogCapture::Deliver(state.captures, line);
}

void LogDebug(std::string_view line) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.logger->debug("{}", line);
    LogCapture::Deliver(state.captures, line);
}

std::string SetLogFile(const std::string& path) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    auto& sinks = state.logger->sinks();
    if (state.fileSink) {
        sinks.erase(std::remove(sinks.begin(), sinks.end(), state.fileSink), sinks.end());
        state.fileSink.reset();
    }
    if (path.empty()) return {};
    // spdlog would make the missing folders; a mistyped path should not grow a tree.
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, error))
        return "the folder " + parent.string() + " does not exist";
    if (std::filesystem::is_directory(path, error)) return path + " is a folder";
    try {
        state.fileSink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path);
    } catch (const spdlog::spdlog_ex& failure) {
        return failure.what();
    }
    sinks.push_back(state.fileSink);
    return {};
}

void SetLogToStderr(bool enabled) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.stderrSink->set_level(enabled ? spdlog::level::info : spdlog::level::off);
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
