// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <iosfwd>

#include "app/CommandLine.h"
#include "app/Settings.h"
#include "platform/desktop/DesktopRunner.h"

namespace salvo {

// The window's options from the command line and the settings: size, sound, screenshot.
[[nodiscard]] DesktopOptions WindowOptions(const CommandLineOptions& options,
                                           const Settings& settings);

// The whole `salvo` program: command line, configuration, then the desktop window, a headless
// run, the autoplay bot or a self-play run. Returns the exit code.
int RunSalvo(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace salvo
