// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "scene/GameHud.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

using namespace SceneLayout;

constexpr float kPanelInFront = 0.4f;
const glm::vec3 kBackButtonSize(0.4f, 0.12f, 0.04f);

// Screens that only say something: a panel with a title and a line of text.
SceneObject& MakeNoticeScreen(SceneParts& parts, const std::string& name, const std::string& title,
                              const std::string& line) {
    SceneObject& screen = MakeCentreScreen(parts, name, {1.4f, 0.6f}, title);
    MakeText(parts, name + "Text", &screen, glm::vec3(0.0f, -0.05f, 0.0f), line, 0.06f);
    screen.SetActive(false);
    return screen;
}

// A battle is on the grids and its result is not yet up.
bool BattleUnderway(const Scene& scene) {
    auto shown = [&scene](const char* name) {
        const SceneObject* object = FindSceneObject(scene, name);
        return object != nullptr && object->activeInHierarchy();
    };
    if (!shown(SceneNames::kPlayerScreen) && !shown(SceneNames::kEnemyScreen)) return false;
    for (const char* result : {SceneNames::kWonScreen, SceneNames::kLostScreen,
                               "MultiplayerWonScreen", "MultiplayerLostScreen"})
        if (shown(result)) return false;
    return true;
}

// The button that returns to the main menu, carrying the back-to-menu operation.
SceneObject& MakeBackToMenuButton(SceneParts& parts, const std::string& name, SceneObject* parent,
                                  const glm::vec3& position, const glm::vec3& size) {
    SceneObject& button = MakeButton(parts, name, parent, position, size, "Back to menu", {});
    auto& back = button.AddComponent<BackButtonPress>();
    button.GetComponent<PointerTrigger>()->onPointerClick = [&back] { back.BeckToMenuPressed(); };
    return button;
}

SceneObject& MakeExitButton(SceneParts& parts, const std::string& name, SceneObject* parent,
                            const glm::vec3& position, const glm::vec3& size) {
    SceneObject& button =
        MakeButton(parts, name, parent, position, size, "Exit", {}, parts.materials.buttonDanger);
    auto& exit = button.AddComponent<ExitGame>();
    button.GetComponent<PointerTrigger>()->onPointerClick = [&exit] { exit.ProcessExitGame(); };
    return button;
}

void BuildWonAndLost(SceneParts& parts) {
    // The win stands alone; the loss shows beside the opponent's grid, which reveals their fleet.
    parts.won = &MakeCentreScreen(parts, SceneNames::kWonScreen, {1.4f, 0.7f}, "You won!");
    TextMesh& finalScore =
        MakeText(parts, "FinalScoreText", parts.won, glm::vec3(-0.33f, -0.05f, -0.01f), "", 0.06f);
    TextMesh& rank =
        MakeText(parts, "WonRankText", parts.won, glm::vec3(0.33f, -0.05f, -0.01f), "", 0.055f);
    parts.wonRankText = &rank.gameObject();
    parts.won->AddComponent<WonScreen>().finalScoreText = &finalScore;
    parts.won->SetActive(false);

    parts.lost = &MakeScreen(parts, SceneNames::kLostScreen, nullptr, kSideResultPosition,
                             {kColumnWidth, 0.6f}, "You lost");
    MakeText(parts, "LostScreenText", parts.lost, glm::vec3(0.0f, -0.08f, -0.01f),
             "Their remaining fleet\nis shown on their grid", 0.07f);
    parts.lost->SetActive(false);
}

void BuildBackButtonPanel(SceneParts& parts) {
    // Stands in front of everything else, so while it shows the pointer reaches only its buttons.
    parts.backButtonPanel =
        &MakeCentreScreen(parts, "BackButtonPanel", {0.9f, 0.5f}, "Leave the game?");
    parts.backButtonPanel->transform().localPosition.z -= kPanelInFront;
    MakeBackToMenuButton(parts, "PanelBackButton", parts.backButtonPanel,
                         glm::vec3(-0.2f, -0.05f, -0.03f), glm::vec3(0.36f, 0.12f, 0.04f));
    MakeExitButton(parts, "PanelExitButton", parts.backButtonPanel, glm::vec3(0.2f, -0.05f, -0.03f),
                   glm::vec3(0.36f, 0.12f, 0.04f));
    parts.backButtonPanel->SetActive(false);
}

// A server that shows another key than the one pinned for it: both fingerprints, where the pin
// is kept, and a way to trust the new key that a slip of the pointer cannot take.
void BuildServerIdentityScreen(SceneParts& parts) {
    SceneObject& screen = MakeCentreScreen(parts, "ServerIdentityScreen", {1.8f, 0.95f},
                                           "This server's identity has changed");
    MakeText(parts, "ServerIdentityScreenText", &screen, glm::vec3(0.0f, 0.07f, -0.01f), "",
             0.042f);
    auto* launcher = parts.launcher->GetComponent<MultiplayerLauncher>();
    SceneObject& forget = MakeButton(
        parts, "ForgetServerButton", &screen, glm::vec3(-0.32f, -0.33f, -0.03f),
        glm::vec3(0.56f, 0.12f, 0.04f), "Forget this server", {}, parts.materials.buttonDanger);
    auto& confirm = forget.AddComponent<ConfirmPress>();
    confirm.label = forget.FindChild(forget.name + "Label")->GetComponent<TextMesh>();
    confirm.prompt = "Again to forget";
    confirm.action = [launcher] { launcher->ForgetServerAndReconnect(); };
    forget.GetComponent<PointerTrigger>()->onPointerClick = [&confirm] { confirm.Press(); };
    MakeBackToMenuButton(parts, "ServerIdentityBackButton", &screen,
                         glm::vec3(0.32f, -0.33f, -0.03f), glm::vec3(0.5f, 0.12f, 0.04f));
    screen.SetActive(false);
    parts.serverIdentity = &screen;
}

}  // namespace

void BuildScreens(SceneParts& parts) {
    // The game's name floats above whichever menu screen is up.
    parts.menu = &MakeObject(parts, "Menu", nullptr, glm::vec3(0.0f, 2.33f, kPanelDepth));
    MakeText(parts, "MenuTitle", parts.menu, glm::vec3(0.0f), "SALVO", 0.26f,
             glm::vec4(0.9f, 0.95f, 1.0f, 1.0f));

    parts.newGame = &MakeNoticeScreen(parts, "NewGameScreen", "New game", "Choose a difficulty");
    parts.credits =
        &MakeNoticeScreen(parts, "CreditsScreen", "Credits", "Salvo: a naval battle under the sea");
    parts.testGame =
        &MakeNoticeScreen(parts, "TestGameScreen", "Self-play", "The computer is playing itself");
    parts.noConnection = &MakeNoticeScreen(parts, "NoConnectionScreen", "No connection",
                                           "Check the network and try again");
    parts.lostConnection = &MakeNoticeScreen(parts, "LostConnectionScreen", "Connection lost",
                                             "The connection to the game server dropped");
    BuildWonAndLost(parts);
    BuildBackButtonPanel(parts);

    // Within reach below the fleet panel: returns to the menu from any screen but the menu.
    SceneObject& gameButtons = MakeObject(parts, "GameButtons", nullptr, glm::vec3(0.0f));
    SceneObject& back = MakeBackToMenuButton(parts, SceneNames::kBackButton, &gameButtons,
                                             kBackButtonPosition, kGameButtonSize);
    // In the middle of a battle the always-visible button asks for a second press, so a slip of
    // the pointer or of Backspace does not end the game; once it is over, one press leaves.
    auto& confirm = back.AddComponent<ConfirmPress>();
    confirm.label = back.FindChild(back.name + "Label")->GetComponent<TextMesh>();
    confirm.prompt = "Again to leave";
    confirm.needed = [&scene = parts.scene] { return BattleUnderway(scene); };
    confirm.action = [leave = back.GetComponent<BackButtonPress>()] { leave->BeckToMenuPressed(); };
    back.GetComponent<PointerTrigger>()->onPointerClick = [&confirm] { confirm.Press(); };
    parts.backButtonHud = &gameButtons.AddComponent<GameHud>();
    parts.backButtonHud->panels = {&back};
    // After a game against the computer, another at the same difficulty in one press: what the
    // back button and the difficulty's button do one after the other.
    auto* menu = parts.menuController->GetComponent<MenuController>();
    auto* leave = back.GetComponent<BackButtonPress>();
    for (SceneObject* result : {parts.won, parts.lost}) {
        std::function<void()> again = [menu, leave] {
            leave->BeckToMenuPressed();
            menu->StartNewGame(GlobalController::Instance->difficulty);
        };
        // Beside the won screen's score column; under the lost screen's note.
        const glm::vec3 at = result == parts.won ? glm::vec3(0.33f, -0.24f, -0.03f)
                                                 : glm::vec3(0.0f, -0.21f, -0.03f);
        MakeButton(parts, result->name + "PlayAgainButton", result, at,
                   glm::vec3(0.5f, 0.1f, 0.04f), "Play again", std::move(again));
    }
    // The two no-connection screens lead back to the menu.
    MakeBackToMenuButton(parts, "NoConnectionBackButton", parts.noConnection,
                         glm::vec3(0.0f, -0.2f, -0.03f), kBackButtonSize);
    MakeBackToMenuButton(parts, "LostConnectionBackButton", parts.lostConnection,
                         glm::vec3(0.0f, -0.2f, -0.03f), kBackButtonSize);
    BuildServerIdentityScreen(parts);
}

// Defined here so the menu can carry the same exit button as the back panel.
SceneObject& MakeMenuExitButton(SceneParts& parts, SceneObject* parent, const glm::vec3& position) {
    return MakeExitButton(parts, SceneNames::kExitButton, parent, position,
                          glm::vec3(0.5f, 0.12f, 0.04f));
}

}  // namespace salvo
