// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class GlobalController;
class SceneObject;

// The main menu's entry points: a game against the computer at a difficulty, or a self-play run.
class MenuController : public Component {
public:
    GlobalController* globalController = nullptr;
    SceneObject* mainMenu = nullptr;
    SceneObject* shipPlacementScreen = nullptr;

    void Start() override;

    void StartNewGame(int difficulty);
    void StartTestGame();
};

}  // namespace salvo
