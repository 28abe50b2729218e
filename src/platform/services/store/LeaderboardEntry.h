// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <string>

namespace salvo::store {

// One user's best entry on a board: as the store reads it, the server sends it and the game
// shows it.
struct LeaderboardEntry {
    std::int32_t rank = 0;
    std::int64_t score = 0;
    std::string userId;

    bool operator==(const LeaderboardEntry&) const = default;
};

}  // namespace salvo::store
