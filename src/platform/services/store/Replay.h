// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace salvo::store {

// One shot of a recorded game, in the order it was fired.
struct ReplayShot {
    // Seconds since the battle began (both fleets placed).
    double time = 0.0;
    // Fired by the recording side (the player); otherwise by its opponent. A server's recording
    // takes the room's first player as "the player".
    bool byPlayer = true;
    int col = 1;
    int row = 1;
    bool hit = false;
};

// A game as a replay file keeps it: enough to play it again in the scene, shot for shot.
struct Replay {
    static constexpr int kFormatVersion = 1;

    std::string gameVersion;
    // "computer" (against the computer), "online" (one side's view of a match) or "server".
    std::string kind = "computer";
    // Seconds since 1970 when the battle began.
    int64_t startedAt = 0;
    uint64_t seed = 0;
    // The computer's level; 0 for a match between two players.
    int difficulty = 0;
    std::string playerName;
    std::string opponentName;
    // Placement strings ("T10101,..."); the opponent's as far as the game learnt it.
    std::string playerFleet;
    std::string opponentFleet;
    bool playerFirst = true;
    std::vector<ReplayShot> shots;
    // "won", "lost" or "surrendered", from the player's side.
    std::string result;
    int score = 0;
    int finalScore = 0;

    // The player's own shots: the moves a game is measured in.
    [[nodiscard]] int Moves() const;
};

[[nodiscard]] std::string EncodeReplay(const Replay& replay);

struct ReplayRead {
    std::optional<Replay> replay;
    // One line naming why the text is not a replay this game can play.
    std::string error;
};

// Refuses text that is damaged (its check line does not match, a line does not parse) or that
// another format version or game version wrote; an empty expected version takes any.
[[nodiscard]] ReplayRead DecodeReplay(std::string_view text, std::string_view expectedGameVersion);

}  // namespace salvo::store
