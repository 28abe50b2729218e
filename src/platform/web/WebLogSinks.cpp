// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <cstdio>

#include "platform/engine/LogSinks.h"

// The page's console: Emscripten hands standard error to console.error, line by line.
namespace salvo::logsinks {
namespace {
bool toConsole = true;
}  // namespace

// The console is the page's log: it keeps the diagnostic lines, and the developer tools filter.
void Write(std::string_view line, LogLevel level) {
    if (level == LogLevel::kTrace || !toConsole) return;
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

std::string SetFile(const std::string& path) {
    return path.empty() ? std::string() : "a page has no log file";
}

void SetStderr(bool enabled) { toConsole = enabled; }

void SetVerbose(bool) {}

}  // namespace salvo::logsinks
