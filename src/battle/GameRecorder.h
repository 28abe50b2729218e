// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneSlot.h"
#include "platform/services/store/Replay.h"

namespace salvo {

class GlobalController;

// Keeps the game in progress as a replay: both fleets once placed, every shot as it is fired,
// and the ending; a finished game goes to the scene's replay shelf.
class GameRecorder : public Component {
public:
    static inline SceneSlot<GameRecorder> Instance;

    GlobalController* globalController = nullptr;
    // The session's seed, kept with each game.
    uint64_t seed = 0;
    // A replay plays through the same game flow and is not recorded again.
    bool suspended = false;
    // The file the last finished game went to; empty when none was written.
    std::filesystem::path lastKept;

    void Awake() override;
    void OnDestroy() override;

    void BattleBegins(const std::string& playerFleet, const std::string& opponentFleet,
                      bool playerFirst);
    // An online opponent's fleet arrives after the battle's start.
    void OpponentFleetKnown(const std::string& fleet);
    void ShotFired(bool byPlayer, int col, int row, bool hit);
    // "won", "lost" or "surrendered"; writes the replay. Nothing happens without a battle.
    void GameEnds(const std::string& result);
    [[nodiscard]] bool InProgress() const { return game_.has_value(); }

private:
    // The room's other player, "" while there is none.
    [[nodiscard]] std::string RoomOpponent() const;

    std::optional<store::Replay> game_;
    double startTime_ = 0.0;
};

}  // namespace salvo
