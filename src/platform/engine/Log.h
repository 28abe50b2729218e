#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace salvo {

// One plain line per call, to the configured sinks (stderr by default, optionally a file) and to
// every live LogCapture.
void Log(std::string_view line);
// A line for whoever looks closely: captures and the log file get it, stderr does not.
void LogDebug(std::string_view line);

// Adds a log file sink next to stderr; an empty path removes it. Returns why the file cannot be
// written (its folder missing, not a file, no permission), empty when it can.
std::string SetLogFile(const std::string& path);

// Silences the stderr sink (tests, or a quiet command line); captures still receive every line.
void SetLogToStderr(bool enabled);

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
    friend void Log(std::string_view line);
    friend void LogDebug(std::string_view line);
    // Hands a logged line to the captures that take it; the caller holds the log's lock.
    static void Deliver(const std::vector<LogCapture*>& captures, std::string_view line);
    void Register();
    const Scene* scene_ = nullptr;
    std::vector<std::string> lines_;
};

}  // namespace salvo
