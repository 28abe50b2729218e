#include <cstdio>

#include "platform/engine/LogSinks.h"

// The page's console: Emscripten hands standard error to console.error, line by line.
namespace salvo::logsinks {
namespace {
bool toConsole = true;
}  // namespace

void Write(std::string_view line, bool debug) {
    if (debug || !toConsole) return;
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

std::string SetFile(const std::string& path) {
    return path.empty() ? std::string() : "a page has no log file";
}

void SetStderr(bool enabled) { toConsole = enabled; }

}  // namespace salvo::logsinks
