#pragma once

#include <ostream>
#include <string>

#include "app/Settings.h"

namespace salvo {

// `salvo scores [BOARD]`: prints a leaderboard (the server's when a server is configured, else
// the local store's) the way the leaderboard screen shows it
// (title, the three places, the further entries, the user's own rank). Returns the exit code: 0,
// or 2 for an unknown board name or boards that cannot be read.
int RunScoresCommand(const std::string& board, const Settings& settings, std::ostream& out,
                     std::ostream& err);

}  // namespace salvo
