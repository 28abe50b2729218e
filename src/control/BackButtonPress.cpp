// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "control/BackButtonPress.h"

#include "battle/GameRecorder.h"
#include "battle/ReplayPlayer.h"
#include "board/BoardController.h"
#include "control/GlobalController.h"
#include "multiplayer/MatchWatcher.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "presentation/ScreenController.h"

namespace salvo {

void BackButtonPress::BeckToMenuPressed() {
    if (ReplayPlayer* replay = ReplayPlayer::Instance) replay->Stop();
    if (MatchWatcher* watcher = MatchWatcher::Instance) watcher->StopWatching();
    // Leaving a battle before its end gives it up; the replay keeps it as far as it went.
    if (GameRecorder* recorder = GameRecorder::Instance; recorder && recorder->InProgress())
        recorder->GameEnds("surrendered");
    if (MultiplayerCubeManager::LocalPlayerInstance != nullptr) {
        if (MultiplayerGameManager::instance != nullptr)
            MultiplayerGameManager::instance->SetToDefaults();
        if (NetworkService* network = scene().seams.network) network->Disconnect();
    }
    GlobalController* global = GlobalController::Instance;
    if (GlobalController* found = FindGlobalController(scene())) global = found;
    global->boardController->ClearBoards();
    global->isMultiplayer = false;
    ScreenController::Instance->BackToMain();
    // What the multiplayer screens last said ("Connected to multiplayer", a join) is not the
    // menu's to show once the player has left them.
    if (MultiplayerGameManager::instance != nullptr &&
        MultiplayerGameManager::instance->feedbackText != nullptr)
        MultiplayerGameManager::instance->feedbackText->text.clear();
}

}  // namespace salvo
