// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "control/Surrender.h"

#include "battle/PlayController.h"
#include "control/GlobalController.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace salvo {

namespace {

// A surrender is a flag on the local player's network cube. ProcessSurrender raises it, takes the
// loss through the play controller at once, and schedules TurnOffSurrender to lower it again after
// kSignalSeconds. Without a cube the surrender stops before anything changes, and the later reset
// does nothing.
MultiplayerCubeManager* LocalCube() {
    SceneObject* cube = MultiplayerCubeManager::LocalPlayerInstance;
    return cube != nullptr ? cube->GetComponent<MultiplayerCubeManager>() : nullptr;
}

}  // namespace

Surrender::Surrender() {
    // Invoke in ProcessSurrender finds the method by this string, so the two must stay identical.
    RegisterInvokable("TurnOffSurrender", [this] { TurnOffSurrender(); });
}

void Surrender::ProcessSurrender() {
    MultiplayerCubeManager* cube = LocalCube();
    if (cube == nullptr) {
        Log("Surrender::ProcessSurrender: no two-player match to surrender");
        return;
    }
    cube->hasSurrendered = true;
    GlobalController* global = GlobalController::Instance;
    // The scene's tagged controller wins; Instance is the fallback.
    if (GlobalController* found = FindGlobalController(scene())) global = found;
    global->playController->ComputerWins();
    Invoke("TurnOffSurrender", kSignalSeconds);
}

void Surrender::TurnOffSurrender() {
    if (MultiplayerCubeManager* cube = LocalCube()) cube->hasSurrendered = false;
}

}  // namespace salvo
