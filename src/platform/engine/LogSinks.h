// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Log.h"

// Where logged lines go besides the captures: spdlog's stderr and file sinks on the desktop, the
// console on the web. Log.cpp calls them with the log's lock held.
namespace salvo::logsinks {

void Write(std::string_view line, LogLevel level);
// Adds a file sink, or removes it for an empty path; says why the file cannot be written.
std::string SetFile(const std::string& path);
void SetStderr(bool enabled);
void SetVerbose(bool verbose);

}  // namespace salvo::logsinks
