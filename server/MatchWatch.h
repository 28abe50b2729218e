// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/protocol/Messages.h"
#include "platform/services/store/Replay.h"

namespace salvo::server {

// What the server sees of a room's match in its two players' cubes: each fleet once placed and
// each shot, resolved against the fleet it was fired at. Watchers get the shots and, at the end,
// the fleets; a finished match can be kept as a replay.
class MatchWatch {
public:
    using Clock = std::chrono::steady_clock;
    // The networked object a player's match state travels on.
    static constexpr const char* kCubeTemplate = "MultiplayerCube";

    struct Update {
        std::vector<net::MatchShot> shots;
        std::optional<net::MatchOver> over;
    };

    // One state tick of `actor`'s cube: placed, placement, target column and row, lot, rematch,
    // surrendered; the cube stands on each new target square. A tick of another shape is skipped.
    Update OnCubeState(std::int32_t actor, const std::vector<StreamValue>& values,
                       const std::optional<net::Transform>& transform);
    // A player left: a match under way ends there, without a winner.
    Update OnPlayerLeft(std::int32_t actor);

    [[nodiscard]] const std::vector<net::MatchShot>& Shots() const { return shots_; }
    [[nodiscard]] const std::optional<net::MatchOver>& Over() const { return over_; }
    // The match that has just ended, from the first player's side; `names` by actor.
    [[nodiscard]] store::Replay Record(const std::string& gameVersion, const std::string& firstName,
                                       const std::string& secondName) const;

private:
    struct Side {
        std::int32_t actor = 0;
        std::string fleet;
        net::Vector3 lastTarget{};
        // The square of each part still afloat, by its ship's initial.
        std::vector<std::pair<std::string, std::pair<int, int>>> afloat;
        bool surrendered = false;
    };
    Side* SideOf(std::int32_t actor);
    Side* OpponentOf(std::int32_t actor);
    void Reset();
    void Begin();
    net::MatchOver Finish(std::int32_t winner);

    std::vector<Side> sides_;
    std::vector<net::MatchShot> shots_;
    std::vector<double> shotTimes_;
    std::optional<net::MatchOver> over_;
    bool started_ = false;
    Clock::time_point startedAt_{};
    int64_t startedAtWall_ = 0;
};

}  // namespace salvo::server
