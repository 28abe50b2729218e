// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <algorithm>
#include <array>
#include <string>

#include "battle/PlayController.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "presentation/FleetIndicatorController.h"
#include "presentation/SoundController.h"
#include "rules/GameRules.h"
#include "scoring/ScoreController.h"
#include "scoring/TextScreensController.h"

namespace salvo {

namespace {

// Reports a ship as sunk once none of its squares is untouched, and plays what follows. The two
// check methods take the part name of a hit square, search the grid for untouched squares with the
// same first letter and, finding none, use that ship's row of the table for sound, score and
// message. The player's side also swaps the ship's model for a wreck. Both end in the mini
// explosions, one delayed routine for each square. The hit square's status must be changed before
// the check is called, or its ship still counts as afloat.
constexpr int kWhite = 1;
constexpr float kExplosionStepSeconds = 0.5f;
constexpr double kExplosionLifeSeconds = 3.0;

// What a sinking of each ship plays, shows and moves, in fleet order.
struct ShipSinking {
    // Pointers to members let a row name a method or field without holding a controller; the
    // object is supplied at the point of use, as in board->*ship->modelPlayer.
    void (SoundController::*cue)();
    const char* enemySunkMessage;
    const char* playerSunkMessage;
    SceneObject* BoardController::*modelPlayer;
    SceneObject* BoardController::*enviroment;
    const Template* PlayController::*wreckTemplate;
};

// Rows are picked with FleetIndex, so their order has to follow kFleet. The array size rejects a
// surplus row, but a missing one would still compile and leave null pointers at the end.
const std::array<ShipSinking, kFleet.size()> kSinkings{{
    {&SoundController::TransportDestroyed, "You sank their transport", "They sank your transport",
     &BoardController::transportModelPlayer, &BoardController::transportEnviroment,
     &PlayController::destroyedTransportTemplate},
    {&SoundController::BattleshipDestroyed, "You sank their battleship",
     "They sank your battleship", &BoardController::battleshipModelPlayer,
     &BoardController::battleshipEnviroment, &PlayController::destroyedBattleshipTemplate},
    {&SoundController::CruiserDestroyed, "You sank their cruiser", "They sank your cruiser",
     &BoardController::cruiserModelPlayer, &BoardController::cruiserEnviroment,
     &PlayController::destroyedCruiserTemplate},
    {&SoundController::SubmarineDestroyed, "You sank their submarine", "They sank your submarine",
     &BoardController::submarineModelPlayer, &BoardController::submarineEnviroment,
     &PlayController::destroyedSubmarineTemplate},
    {&SoundController::DestroyerDestroyed, "You sank their destroyer", "They sank your destroyer",
     &BoardController::destroyerModelPlayer, &BoardController::destroyerEnviroment,
     &PlayController::destroyedDestroyerTemplate},
}};

bool StartsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix is refused because it would otherwise match every square. A text shorter
    // than the prefix simply compares unequal.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// Whether the ship of that letter still has an untouched part on the grid.
bool ShipAfloat(const std::vector<BoardController::BoardSquareList>& squares,
                const std::string& letter) {
    // One untouched part is enough to keep the ship afloat. A letter found on no square gives
    // false, the same answer as for a sunk ship.
    return std::any_of(squares.begin(), squares.end(), [&](const auto& square) {
        return StartsWith(square.BoardSquare->shipPart, letter) &&
               square.BoardSquare->currentStatus == kSquareUntouched;
    });
}

void SetShown(SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

// Keeps no record of ships already reported: a second call for the same sunk ship would run the
// whole sequence again, score included, so it belongs once after each hit.
void PlayController::CheckForEnemySunkShip(const std::string& shipPart) {
    // An empty part name gives an empty letter here, and the next line returns on it.
    const std::string letter = shipPart.substr(0, 1);
    if (letter.empty() || ShipAfloat(*EnemySquares(), letter)) return;
    const ShipKind* kind = ShipOfPart(letter);
    if (!kind) return;
    const ShipSinking* ship = &kSinkings[FleetIndex(*kind)];
    // The outer parentheses are needed because a call binds tighter than ->*; ship->cue is read
    // first, then applied to sound.
    if (SoundController* sound = globalController->sound) (sound->*ship->cue)();
    if (globalController->score) globalController->score->EnemyShipSunk();
    if (globalController->text)
        globalController->text->SetRight1Text(ship->enemySunkMessage, kWhite);
    if (globalController->fleetIndicators)
        globalController->fleetIndicators->UpdateEnemyShipText(std::string(kind->name));
    PlayMiniExplosionsForDestroyedShip(letter, false);
}

void PlayController::CheckForSunkShip(const std::string& shipPart) {
    // The flag serves for one call and is cleared whichever frame it dates from. Only a check in
    // the very frame the test shot finished is dropped; a later one goes on as usual.
    if (finishedTestShot_) {
        finishedTestShot_ = false;
        // The self-play game this shot ended has already been replaced by the next one.
        if (finishedTestShotFrame_ == scene().Clock().frameCount) return;
    }
    const std::string letter = shipPart.substr(0, 1);
    if (letter.empty() || ShipAfloat(*PlayerSquares(), letter)) return;
    const ShipKind* kind = ShipOfPart(letter);
    if (!kind) return;
    const ShipSinking* ship = &kSinkings[FleetIndex(*kind)];
    SoundController* sound = globalController->sound;
    if (sound) (sound->*ship->cue)();
    if (globalController->score) globalController->score->PlayerShipSunk();
    if (sound) sound->Alarm();

    BoardController* board = globalController->boardController;
    // Hidden below but not destroyed, so its transform can still give the wreck its place.
    SceneObject* enviroment = board->*ship->enviroment;
    SetShown(board->*ship->modelPlayer, false);
    SetShown(enviroment, false);
    // A ship without a wreck template just disappears; message and explosions still follow.
    if (const Template* wreckTemplate = this->*ship->wreckTemplate) {
        SceneObject& wreck = scene().Instantiate(wreckTemplate);
        if (enviroment) {
            wreck.transform().SetPosition(enviroment->transform().GetPosition());
            wreck.transform().SetRotation(enviroment->transform().GetRotation());
        }
        destroyedShips.push_back(&wreck);
    }
    if (globalController->text)
        globalController->text->SetRight1Text(ship->playerSunkMessage, kWhite);
    PlayMiniExplosionsForDestroyedShip(letter, true);
}

// Starts the routines without waiting for them, in the order of the grid's list. A ship of 3
// squares explodes 0.5, 1.0 and 1.5 seconds after this call.
void PlayController::PlayMiniExplosionsForDestroyedShip(const std::string& initial,
                                                        bool playerShip) {
    std::vector<BoardController::BoardSquareList>& squares =
        playerShip ? *PlayerSquares() : *EnemySquares();
    int k = 0;
    for (auto& square : squares) {
        if (!StartsWith(square.BoardSquare->shipPart, initial)) continue;
        // Counts matching squares only, so water between them adds no delay, and the first
        // explosion also waits one step.
        ++k;
        StartRoutine(SetOffExplosion(square.GO->transform(), k * kExplosionStepSeconds));
    }
}

Routine PlayController::SetOffExplosion(Transform& transform, float delayTime) {
    // A new game or the back button may destroy the square while the routine waits.
    SceneObject* square = &transform.Object();
    // The id is read before the wait, since afterwards the pointer may no longer lead to a living
    // object.
    const unsigned long long squareId = square->Id();
    co_await Seconds{delayTime};
    // Has to come before any use of square after the wait.
    if (!IsLive(square, squareId)) co_return;
    if (globalController->sound)
        globalController->sound->MiniExplosionAt(square->transform().GetPosition());
    if (!miniExplosion) co_return;
    SceneObject& effect = scene().Instantiate(miniExplosion, &square->transform());
    // Each effect has its own lifetime, counted from its own start: the third explosion of a ship
    // starts at 1.5 seconds and is removed at 4.5.
    scene().Destroy(&effect, kExplosionLifeSeconds);
}

}  // namespace salvo
