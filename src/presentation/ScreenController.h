// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneSlot.h"

namespace salvo {

class SceneObject;

// Switches the game's screens: each show operation hides every screen and shows the menu plus
// one screen. Also toggles the back-button panel while the controller's back button is held.
class ScreenController : public Component {
public:
    static inline SceneSlot<ScreenController> Instance;
    SceneObject* menu = nullptr;
    SceneObject* main = nullptr;
    SceneObject* multiplayer = nullptr;
    SceneObject* multiplayerCreateGame = nullptr;
    SceneObject* newGame = nullptr;
    SceneObject* credits = nullptr;
    SceneObject* testGame = nullptr;
    SceneObject* highScores = nullptr;
    SceneObject* lost = nullptr;
    SceneObject* won = nullptr;
    SceneObject* placement = nullptr;
    SceneObject* player = nullptr;
    SceneObject* enemy = nullptr;
    SceneObject* multiplayerWon = nullptr;
    SceneObject* multiplayerLost = nullptr;
    SceneObject* noConnection = nullptr;
    SceneObject* lostConnection = nullptr;
    // A server whose key is not the one pinned for its address.
    SceneObject* serverIdentity = nullptr;
    SceneObject* backButtonPressed = nullptr;
    SceneObject* nameScreen = nullptr;
    SceneObject* replays = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void BackToMain();
    void LostScreen();
    // Shows the win screen; not the won-screen component of the scoring subsystem.
    void WonScreen();
    void MultiplayerNewGame();
    void ShowMultiplayer();
    void ShowMultiplayerWon();
    void ShowMultiplayerLost();
    void ShowNoConnection();
    void ShowLostConnection();
    void ShowServerIdentity();
    void TurnOffAllScreens();

private:
    void ShowWithMenu(SceneObject* screen);
};

}  // namespace salvo
