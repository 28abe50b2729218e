// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;
class TextMesh;

// Says whose turn it is while a battle is on screen: the player's when the enemy grid takes
// shots, a missile's while one flies (the grid then ignores the pointer, and is shaded to show
// it), the opponent's while the player's own grid is up.
class TurnIndicator : public Component {
public:
    static constexpr const char* kYourTurn = "Your turn: fire";
    static constexpr const char* kMissileFlying = "Wait for your shot";
    static constexpr const char* kTheirTurn = "Enemy's turn";

    SceneObject* enemyScreen = nullptr;
    SceneObject* playerScreen = nullptr;
    // Laid over the enemy grid while it takes no shots.
    SceneObject* shade = nullptr;
    TextMesh* text = nullptr;
    // The won and lost screens: once one is up the game is over, whatever grid it shows.
    std::vector<const SceneObject*> endScreens;

    void Update() override;

private:
    [[nodiscard]] bool EnemyGridTakesShots() const;
};

}  // namespace salvo
