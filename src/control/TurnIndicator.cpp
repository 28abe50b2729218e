// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "control/TurnIndicator.h"

#include <algorithm>

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/SceneObject.h"
#include "rules/GameRules.h"

namespace salvo {

// Update derives the line and the shade afresh each frame from which screens are active, keeping
// no state of its own. While the enemy grid is up it also asks EnemyGridTakesShots, which reads
// the pointer trigger of one open square as the answer for the whole grid.
bool TurnIndicator::EnemyGridTakesShots() const {
    const GlobalController* global = GlobalController::Instance;
    if (global == nullptr || global->boardController == nullptr) return false;
    // The grid's open squares are switched off together while a missile flies.
    for (const auto& record : global->boardController->enemnySquares) {
        if (record.GO == nullptr || record.BoardSquare == nullptr) continue;
        // Squares already fired at, or hidden, say nothing about the grid and are passed over; the
        // first open one decides.
        if (record.BoardSquare->currentStatus != kSquareUntouched ||
            !record.GO->activeInHierarchy())
            continue;
        const auto* trigger = record.GO->GetComponent<PointerTrigger>();
        return trigger != nullptr && trigger->enabled;
    }
    return false;
}

void TurnIndicator::Update() {
    if (text == nullptr || enemyScreen == nullptr || playerScreen == nullptr) return;
    // An end screen overrides both grids: the text becomes empty and the shade goes off.
    const bool over = std::any_of(endScreens.begin(), endScreens.end(),
                                  [](const SceneObject* end) { return end->activeInHierarchy(); });
    const bool enemyShown = !over && enemyScreen->activeInHierarchy();
    const bool takesShots = enemyShown && EnemyGridTakesShots();
    const char* says = enemyShown ? (takesShots ? kYourTurn : kMissileFlying)
                       : !over && playerScreen->activeInHierarchy() ? kTheirTurn
                                                                    : "";
    // Text and shade are written only when they change, not on every frame.
    if (text->text != says) text->text = says;
    if (shade != nullptr && shade->activeSelf() != (enemyShown && !takesShots))
        shade->SetActive(enemyShown && !takesShots);
}

}  // namespace salvo
