// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/ScreenController.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/vr/VrRuntime.h"

namespace salvo {

// Keeps one screen visible at a time by hiding them all before showing the menu and the requested
// one. The first component to wake claims the shared Instance, and Start opens the main screen.
// Update separately flips the back-button panel when the VR runtime reports the button.
void ScreenController::Awake() {
    if (Instance == nullptr) Instance = this;
}

void ScreenController::Start() {
    if (Instance == nullptr) Instance = this;
    BackToMain();
}

void ScreenController::OnDestroy() {
    // Only the holder clears the slot, so destroying a second controller leaves the first one
    // reachable.
    if (Instance == this) Instance = nullptr;
}

void ScreenController::Update() {
    VrRuntime* vr = scene().seams.vr;
    if (vr == nullptr || backButtonPressed == nullptr || !vr->BackButtonPressed()) return;
    backButtonPressed->SetActive(!backButtonPressed->activeInHierarchy());
}

void ScreenController::ShowWithMenu(SceneObject* screen) {
    // The menu is in the hidden list too, so hiding has to come before the two activations; menu
    // and screen must both be set.
    TurnOffAllScreens();
    menu->SetActive(true);
    screen->SetActive(true);
}

void ScreenController::BackToMain() { ShowWithMenu(main); }
void ScreenController::LostScreen() { ShowWithMenu(lost); }
void ScreenController::WonScreen() { ShowWithMenu(won); }
void ScreenController::MultiplayerNewGame() { ShowWithMenu(multiplayerCreateGame); }
void ScreenController::ShowMultiplayer() { ShowWithMenu(multiplayer); }
void ScreenController::ShowMultiplayerWon() { ShowWithMenu(multiplayerWon); }
void ScreenController::ShowMultiplayerLost() { ShowWithMenu(multiplayerLost); }
void ScreenController::ShowNoConnection() { ShowWithMenu(noConnection); }
void ScreenController::ShowLostConnection() { ShowWithMenu(lostConnection); }
void ScreenController::ShowServerIdentity() { ShowWithMenu(serverIdentity); }

void ScreenController::TurnOffAllScreens() {
    Log("Calling Turn Off all screens " + std::to_string(scene().Clock().time));
    // Unset entries are skipped, so a scene may lack some screens. The back-button panel is listed
    // too, so changing screens also closes it.
    for (SceneObject* screen :
         {menu, main, multiplayer, multiplayerCreateGame, newGame, credits, testGame, highScores,
          lost, won, placement, player, enemy, multiplayerLost, multiplayerWon, noConnection,
          lostConnection, serverIdentity, backButtonPressed, nameScreen, replays})
        if (screen != nullptr) screen->SetActive(false);
}

}  // namespace salvo
