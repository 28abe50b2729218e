#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

using SceneLayout::kPanelDepth;

// Screens that only say something: a panel with a title and a line of text.
SceneObject& MakeNoticeScreen(SceneParts& parts, const std::string& name, const glm::vec3& position,
                              const std::string& title, const std::string& line) {
    SceneObject& screen = MakeScreen(parts, name, nullptr, position, {1.4f, 0.6f}, title);
    MakeText(parts, name + "Text", &screen, glm::vec3(0.0f, -0.05f, 0.0f), line, 0.06f);
    screen.SetActive(false);
    return screen;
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
    const glm::vec3 resultPosition(0.0f, 2.35f, kPanelDepth);
    parts.won = &MakeScreen(parts, SceneNames::kWonScreen, nullptr, resultPosition, {1.4f, 0.7f},
                            "You won!");
    TextMesh& finalScore =
        MakeText(parts, "FinalScoreText", parts.won, glm::vec3(-0.3f, -0.05f, 0.0f), "", 0.04f);
    TextMesh& rank =
        MakeText(parts, "WonRankText", parts.won, glm::vec3(0.35f, -0.05f, 0.0f), "", 0.04f);
    parts.wonRankText = &rank.gameObject();
    parts.won->AddComponent<WonScreen>().finalScoreText = &finalScore;
    parts.won->SetActive(false);

    parts.lost = &MakeNoticeScreen(parts, SceneNames::kLostScreen, resultPosition, "You lost",
                                   "Their remaining fleet is shown on their grid");
}

void BuildBackButtonPanel(SceneParts& parts) {
    // Stands in front of everything else, so while it shows the pointer reaches only its buttons.
    parts.backButtonPanel =
        &MakeScreen(parts, "BackButtonPanel", nullptr, glm::vec3(0.0f, 1.3f, kPanelDepth - 0.4f),
                    {0.9f, 0.5f}, "Leave the game?");
    MakeBackToMenuButton(parts, "PanelBackButton", parts.backButtonPanel,
                         glm::vec3(-0.2f, -0.05f, -0.03f), glm::vec3(0.34f, 0.12f, 0.04f));
    MakeExitButton(parts, "PanelExitButton", parts.backButtonPanel, glm::vec3(0.2f, -0.05f, -0.03f),
                   glm::vec3(0.34f, 0.12f, 0.04f));
    parts.backButtonPanel->SetActive(false);
}

}  // namespace

void BuildScreens(SceneParts& parts) {
    parts.menu = &MakeObject(parts, "Menu", nullptr, glm::vec3(0.0f, 2.25f, kPanelDepth));
    MakeText(parts, "MenuTitle", parts.menu, glm::vec3(0.0f), "SALVO", 0.18f,
             glm::vec4(0.9f, 0.95f, 1.0f, 1.0f));

    parts.newGame = &MakeNoticeScreen(parts, "NewGameScreen", glm::vec3(0.0f, 1.3f, kPanelDepth),
                                      "New game", "Choose a difficulty");
    parts.credits = &MakeNoticeScreen(parts, "CreditsScreen", glm::vec3(0.0f, 1.3f, kPanelDepth),
                                      "Credits", "Salvo: a naval battle under the sea");
    parts.testGame = &MakeNoticeScreen(parts, "TestGameScreen", glm::vec3(0.0f, 1.3f, kPanelDepth),
                                       "Self-play", "The computer is playing itself");
    parts.noConnection =
        &MakeNoticeScreen(parts, "NoConnectionScreen", glm::vec3(0.0f, 1.3f, kPanelDepth),
                          "No connection", "Check the network and try again");
    parts.lostConnection =
        &MakeNoticeScreen(parts, "LostConnectionScreen", glm::vec3(0.0f, 1.3f, kPanelDepth),
                          "Connection lost", "The connection to the game server dropped");
    BuildWonAndLost(parts);
    BuildBackButtonPanel(parts);

    // Always within reach, beside the grids: returns to the menu from any screen.
    SceneObject& gameButtons = MakeObject(parts, "GameButtons", nullptr, glm::vec3(0.0f));
    MakeBackToMenuButton(parts, SceneNames::kBackButton, &gameButtons,
                         glm::vec3(-1.9f, 0.35f, kPanelDepth), glm::vec3(0.4f, 0.12f, 0.04f));
    // The two no-connection screens lead back to the menu.
    MakeBackToMenuButton(parts, "NoConnectionBackButton", parts.noConnection,
                         glm::vec3(0.0f, -0.2f, -0.03f), glm::vec3(0.4f, 0.12f, 0.04f));
    MakeBackToMenuButton(parts, "LostConnectionBackButton", parts.lostConnection,
                         glm::vec3(0.0f, -0.2f, -0.03f), glm::vec3(0.4f, 0.12f, 0.04f));
}

// Defined here so the menu can carry the same exit button as the back panel.
SceneObject& MakeMenuExitButton(SceneParts& parts, SceneObject* parent, const glm::vec3& position) {
    return MakeExitButton(parts, SceneNames::kExitButton, parent, position,
                          glm::vec3(0.5f, 0.12f, 0.04f));
}

}  // namespace salvo
