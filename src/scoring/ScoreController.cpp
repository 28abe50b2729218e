// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "scoring/ScoreController.h"

#include "battle/PlayController.h"
#include "control/GlobalController.h"
#include "platform/engine/Scene.h"
#include "scoring/TextScreensController.h"

namespace salvo {

namespace {

// Turns battle events into score changes. Each event method picks an amount, a message and a
// colour and passes them to Book, which changes the running score and refreshes the text panels.
// CalculateFinalScore is separate: it derives finalScore from the running score and touches no
// panel.
constexpr int kHitPoints = 100;
constexpr int kMissPoints = 50;
constexpr int kEnemyHitPoints = 100;
constexpr int kEnemyMissPoints = 50;
constexpr int kSinkPoints = 1000;

// These codes must match the ones TextScreensController switches on.
constexpr int kGreen = 2;
constexpr int kRed = 3;

}  // namespace

void ScoreController::Awake() { globalController = FindGlobalController(scene()); }

void ScoreController::Hit() {
    // With consecutiveHits at 3 a hit adds 300. At 0 it would add nothing, so the streak must
    // already include this hit.
    Book(kHitPoints * globalController->playController->consecutiveHits, "Hit", kGreen);
}

void ScoreController::Missed() { Book(-kMissPoints, "Missed", kRed); }

void ScoreController::EnemyHit() { Book(-kEnemyHitPoints, "Enemy hit", kRed); }

void ScoreController::EnemyMissed() { Book(kEnemyMissPoints, "Enemy Missed", kGreen); }

void ScoreController::EnemyShipSunk() { Book(kSinkPoints, "Sunk a ship", kGreen); }

void ScoreController::PlayerShipSunk() { Book(-kSinkPoints, "Lost a ship", kRed); }

void ScoreController::CalculateFinalScore() {
    const int difficulty = globalController->difficulty;
    // A score of 1500 at difficulty 3 gives 4500; a negative score is multiplied too, so -200 at 2
    // gives -400.
    if (difficulty >= 1 && difficulty <= 3) finalScore = score * difficulty;
}

void ScoreController::Book(int change, const char* message, int colour) {
    // The scene may create this component before the global controller; look again if so.
    if (globalController == nullptr) globalController = FindGlobalController(scene());
    // Must come before UpdateScore, which reads the score back from this component.
    score += change;
    globalController->text->SetLeft1Text(message, colour);
    globalController->text->UpdateScore();
}

}  // namespace salvo
