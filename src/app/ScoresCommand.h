// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <ostream>
#include <string>

#include "app/Settings.h"

namespace salvo {

// `salvo scores [BOARD] [--json]`: loads a leaderboard (the server's when a server is configured,
// else the local store's) through the leaderboard screen's own controller and prints what it
// loaded: the title, a table of rank, player and score ("No scores yet" for an empty board) and
// the user's own rank; or all of it as one JSON object. Returns the exit code: 0, or 2 for an
// unknown board name or boards that cannot be read.
int RunScoresCommand(const std::string& board, const Settings& settings, bool json,
                     std::ostream& out, std::ostream& err);

}  // namespace salvo
