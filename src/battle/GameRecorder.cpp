// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "battle/GameRecorder.h"

#include <chrono>

#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "platform/services/store/ReplayShelf.h"
#include "salvo/Version.h"
#include "scoring/ScoreController.h"

namespace salvo {

// Builds one replay in game_ while a battle runs and hands it to the scene's replay shelf when the
// battle ends. BattleBegins fills in the players, fleets and start time, ShotFired appends shots
// timed against that start, and GameEnds takes the record out, adds the result and scores, and has
// it kept. An empty game_ means nothing is being recorded, and the calls that add to or finish a
// game then return at once.
void GameRecorder::Awake() {
    if (Instance == nullptr) Instance = this;
}

void GameRecorder::BattleBegins(const std::string& playerFleet, const std::string& opponentFleet,
                                bool playerFirst) {
    if (suspended) return;
    if (!globalController) globalController = FindGlobalController(scene());
    if (!globalController || globalController->testmode) return;
    store::Replay game;
    game.gameVersion = kVersion;
    game.kind = globalController->isMultiplayer ? "online" : "computer";
    game.startedAt = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    game.seed = seed;
    game.difficulty = globalController->isMultiplayer ? 0 : globalController->difficulty;
    game.playerName = globalController->PlayerName;
    game.opponentName = globalController->isMultiplayer ? RoomOpponent() : "Computer";
    game.playerFleet = playerFleet;
    game.opponentFleet = opponentFleet;
    game.playerFirst = playerFirst;
    // A record whose battle never reached GameEnds is replaced here and so never written.
    game_ = std::move(game);
    startTime_ = scene().Clock().time;
}

void GameRecorder::OpponentFleetKnown(const std::string& fleet) {
    if (!game_) return;
    game_->opponentFleet = fleet;
    // The room's creator placed its fleet before anybody joined.
    if (game_->opponentName.empty()) game_->opponentName = RoomOpponent();
}

std::string GameRecorder::RoomOpponent() const {
    const NetworkService* network = scene().seams.network;
    const std::vector<NetPlayer> others =
        network ? network->OtherPlayers() : std::vector<NetPlayer>{};
    return others.empty() ? "" : others.front().nickName;
}

void GameRecorder::ShotFired(bool byPlayer, int col, int row, bool hit) {
    if (!game_ || suspended) return;
    // Online, the peers settle who begins; the first shot says who did.
    if (game_->shots.empty()) game_->playerFirst = byPlayer;
    // Times are scene-clock seconds since BattleBegins: a shot at 12.5 in a battle begun at 10.0
    // is stored as 2.5.
    game_->shots.push_back({scene().Clock().time - startTime_, byPlayer, col, row, hit});
}

void GameRecorder::OnDestroy() {
    // Only the registered recorder empties the slot, so destroying a second one leaves the first
    // in place.
    if (Instance == this) Instance = nullptr;
}

void GameRecorder::GameEnds(const std::string& result) {
    if (!game_ || suspended) return;
    store::Replay game = std::move(*game_);
    // Moving out of an optional leaves it engaged, so the reset is what makes InProgress() false
    // and a second GameEnds do nothing.
    game_.reset();
    game.result = result;
    if (globalController && globalController->score) {
        game.score = globalController->score->score;
        game.finalScore = globalController->score->finalScore;
    }
    store::ReplayShelf* shelf = scene().seams.replays;
    // Without a shelf the finished game is dropped.
    if (!shelf) return;
    const store::ReplayShelf::Kept kept = shelf->Keep(game);
    if (!kept.error.empty()) {
        LogNotice("GameRecorder: the replay was not kept: " + kept.error);
        return;
    }
    lastKept = kept.file;
    Log("GameRecorder: kept the game (" + result + ", " + std::to_string(game.Moves()) +
        " moves) in " + kept.file.string());
}

}  // namespace salvo
