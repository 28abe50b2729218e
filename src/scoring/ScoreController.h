// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class GlobalController;

// Keeps the running score of the game in progress and the final score of a won game against the
// computer. Every scoring event also refreshes the event and score panels.
class ScoreController : public Component {
public:
    GlobalController* globalController = nullptr;
    int score = 0;
    int finalScore = 0;

    void Awake() override;

    void Hit();
    void Missed();
    void EnemyHit();
    void EnemyMissed();
    void EnemyShipSunk();
    void PlayerShipSunk();
    // finalScore = score x difficulty; an unknown difficulty leaves finalScore as it was.
    void CalculateFinalScore();

private:
    void Book(int change, const char* message, int colour);
};

}  // namespace salvo
