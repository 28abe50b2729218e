// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "control/MenuController.h"

#include "control/GlobalController.h"
#include "platform/engine/Scene.h"

namespace salvo {

void MenuController::Start() {
    if (GlobalController* found = FindGlobalController(scene())) globalController = found;
}

void MenuController::StartNewGame(int difficulty) {
    globalController->difficulty = difficulty;
    mainMenu->SetActive(false);
    shipPlacementScreen->SetActive(false);
    globalController->StartNewGame(1);
}

void MenuController::StartTestGame() {
    mainMenu->SetActive(false);
    shipPlacementScreen->SetActive(false);
    // The value is ignored on the board side; the run plays at the current difficulty.
    globalController->StartTestGame(globalController->difficulty);
}

}  // namespace salvo
