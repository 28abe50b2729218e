// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <iosfwd>

#include "app/CommandLine.h"
#include "app/Settings.h"

namespace salvo {

// `salvo replay FILE`: plays a kept game in the scene, in the window or headless. Headless, it
// prints how the played game ended and fails when that is not how the recorded game ended. A
// file it cannot play is refused with one line naming the cause.
[[nodiscard]] int RunReplayCommand(const CommandLineOptions& options, Settings settings,
                                   std::ostream& out, std::ostream& err);

}  // namespace salvo
