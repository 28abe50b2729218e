// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "board/BoardSquare.h"

#include <string>
#include <utility>

#include "battle/GameRecorder.h"
#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/FleetIndicatorController.h"
#include "presentation/MissedMissile.h"
#include "presentation/MoveSamToLocation.h"
#include "presentation/SoundController.h"
#include "rules/GameRules.h"

namespace salvo {
namespace {

// Carries a shot at one square from launch to result. CheckHit sends the missile and schedules
// ContinueCheckHit, which drops the shot if the grid or the game is gone and otherwise marks a hit
// or a miss and lets the PlayController judge wins and sinkings. The player flag picks the side
// throughout: a shot at a player's square is the enemy's, any other is the player's own. The
// remaining methods paint the square for placement and for the start of a battle.
constexpr double kMissileFlightTime = 2.1;
constexpr double kEffectLifetime = 3.0;

// Takes a resolved square out of pointer play, so that it cannot be selected again through its
// trigger. A square without one is left alone.
void SwitchOffTrigger(SceneObject& square) {
    if (auto* trigger = square.GetComponent<PointerTrigger>()) trigger->enabled = false;
}

}  // namespace

BoardSquare::BoardSquare() {
    // The name has to match the string given to Invoke in CheckHit, which is how the delayed step
    // is found.
    RegisterInvokable("ContinueCheckHit", [this] { ContinueCheckHit(); });
}

void BoardSquare::Start() { LookUp(); }

// A failed search for the global controller or the SAM object keeps the earlier reference, while
// the renderer is always taken afresh.
void BoardSquare::LookUp() {
    if (GlobalController* found = FindGlobalController(scene())) globalController = found;
    rend = gameObject().GetComponent<MeshRenderer>();
    if (SceneObject* sam = scene().FindWithTag("SAM")) SAM = sam->GetComponent<MoveSamToLocation>();
}

void BoardSquare::CheckHit() {
    LookUp();
    // Test games skip the missile, the sound, the recorder and the peer, but the result still
    // arrives through Invoke, by the same path as a real shot.
    if (globalController->testmode) {
        Invoke("ContinueCheckHit", 0.0);
        return;
    }
    if (!player) globalController->boardController->UpdatePlayerEventTriggers(false);
    // The first argument is true when the player fires, as the square is then the opponent's. The
    // outcome is recorded at launch, since hasPart already decides it.
    if (GameRecorder* recorder = GameRecorder::Instance)
        recorder->ShotFired(!player, col, row, hasPart);
    SAM->targetObject = &gameObject();
    SAM->PerformFire();
    if (!player) {
        globalController->sound->FiringFrom(SAM->transform().GetPosition());
        if (globalController->isMultiplayer) GlobalController::Instance->UpdateTargetCube(col, row);
    } else {
        globalController->playController->missedSam->PerformFire(col, row, hasPart);
    }
    Invoke("ContinueCheckHit", kMissileFlightTime);
}

void BoardSquare::ContinueCheckHit() {
    if (retired_) {
        Log("BoardSquare::ContinueCheckHit: square (" + std::to_string(col) + ", " +
            std::to_string(row) + ") was removed by a new game; its shot is dropped");
        return;
    }
    // The game can end while the missile is in the air; without this check a late result would
    // still be scored.
    if (globalController->playController && globalController->playController->GameEnded()) {
        Log("BoardSquare::ContinueCheckHit: square (" + std::to_string(col) + ", " +
            std::to_string(row) + ") was fired at in a game that has ended; its shot is dropped");
        return;
    }
    if (hasPart)
        setAsHit();
    else
        setAsMissed();
}

void BoardSquare::ShowResult(bool hit, bool effects) {
    if (SceneObject* pin = hit ? hitPin : missedPin) pin->SetActive(true);
    // A reference to the member itself, so the exchange below empties the square's own pointer. A
    // second result of the same kind then finds null and shows no burst.
    SceneObject*& particle = hit ? explosionParticle : missedParticle;
    if (effects && particle) {
        particle->SetActive(true);
        // Gone in a few seconds: nothing may reach it through this square afterwards.
        scene().Destroy(std::exchange(particle, nullptr), kEffectLifetime);
    }
    currentStatus = hit ? kSquareHit : kSquareMissed;
    if (!rend) rend = gameObject().GetComponent<MeshRenderer>();
    // With the square's own renderer off, the pin is what remains to be seen. SetMaterial does not
    // turn it on again.
    if (rend) rend->enabled = false;
}

void BoardSquare::setAsHit() {
    ShowResult(true, !globalController->testmode);
    PlayController* playController = globalController->playController;
    // A game this hit ends is over once its sinking is scored too.
    playController->BeginShotResult();
    // The win check runs before the sinking check on both sides, and both must stay between
    // BeginShotResult and EndShotResult. The fleet indicators follow only the player's own ships.
    if (player) {
        playController->CheckForEnemyWin(true);
        playController->CheckForSunkShip(shipPart);
        globalController->fleetIndicators->UpdateToHit(shipPart);
    } else {
        SwitchOffTrigger(gameObject());
        playController->CheckForPlayerWin(true);
        playController->CheckForEnemySunkShip(shipPart);
    }
    playController->EndShotResult();
}

// A miss goes through the win checks too, with false. No sinking can follow from it, so it needs
// no BeginShotResult and EndShotResult pair.
void BoardSquare::setAsMissed() {
    ShowResult(false, !globalController->testmode);
    PlayController* playController = globalController->playController;
    if (player) {
        playController->CheckForEnemyWin(false);
    } else {
        SwitchOffTrigger(gameObject());
        playController->CheckForPlayerWin(false);
    }
}

void BoardSquare::SetMaterial(Material* material) {
    // Placement previews can reach a square built earlier in the same frame, before its start.
    if (!rend) rend = gameObject().GetComponent<MeshRenderer>();
    if (rend) rend->material = material;
    // Any repaint forgets an earlier result: a square marked hit or missed counts as untouched
    // afterwards.
    currentStatus = kSquareUntouched;
}

void BoardSquare::setToBase() { SetMaterial(baseMaterial); }

void BoardSquare::SetAsPlacedOK() { SetMaterial(placedOK); }

void BoardSquare::SetAsPlacedError() { SetMaterial(placedError); }

void BoardSquare::SetAsShipPlaced() { SetMaterial(shipPlaced); }

void BoardSquare::CheckPosition() {
    // The pointer can reach a square in the frame after it was built, before its start.
    if (!globalController) LookUp();
    globalController->boardController->CheckPlacement(col, row);
}

void BoardSquare::PlaceShip() {
    if (!globalController) LookUp();
    globalController->boardController->PlaceShip(col, row);
}

// Paints from hasPart, so the flag must be set before the call, as BuildPlayerGridWithFleet does.
void BoardSquare::RunStart() {
    LookUp();
    if (hasPart)
        SetAsShipPlaced();
    else
        setToBase();
}

// A square already shot at keeps its renderer off, so the repaint becomes visible only on squares
// that were not fired at.
void BoardSquare::DisplayFromLost() { RunStart(); }

}  // namespace salvo
