// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

constexpr float kButtonsInFront = -0.03f;
const glm::vec3 kWideButton(0.9f, 0.13f, 0.04f);
const glm::vec3 kDifficultyButton(0.38f, 0.14f, 0.04f);

struct DifficultyChoice {
    const char* name;
    std::string_view label;
    int difficulty;
    float x;
};

void AddDifficultyButtons(SceneParts& parts) {
    static constexpr DifficultyChoice kChoices[] = {
        {SceneNames::kEasyButton, DifficultyName(kEasy), kEasy, -0.45f},
        {SceneNames::kRegularButton, DifficultyName(kRegular), kRegular, 0.0f},
        {SceneNames::kHardButton, DifficultyName(kHard), kHard, 0.45f},
    };
    for (const DifficultyChoice& choice : kChoices) {
        std::function<void()> start;
        auto* menu = parts.menuController->GetComponent<MenuController>();
        start = [menu, difficulty = choice.difficulty] { menu->StartNewGame(difficulty); };
        MakeButton(parts, choice.name, parts.mainMenu, glm::vec3(choice.x, 0.3f, kButtonsInFront),
                   kDifficultyButton, std::string(choice.label), std::move(start));
    }
}

}  // namespace

void BuildMenus(SceneParts& parts) {
    parts.mainMenu = &MakeCentreScreen(parts, SceneNames::kMenuScreen, {1.6f, 1.3f},
                                       "Play against the computer");
    AddDifficultyButtons(parts);

    // The multiplayer menu opens first, so that its status line shows the connection's progress
    // and its create and join controls are there once connected; a failed probe then replaces
    // it with the no-connection screen.
    auto* probe = parts.play->GetComponent<ConnectivityProbe>();
    std::function<void()> multiplayer = [probe] {
        if (ScreenController::Instance) ScreenController::Instance->ShowMultiplayer();
        probe->ConnectToMultiplayer();
    };
    MakeButton(parts, SceneNames::kMultiplayerButton, parts.mainMenu,
               glm::vec3(0.0f, 0.08f, kButtonsInFront), kWideButton, "Play online",
               std::move(multiplayer));

    // The leaderboard screen opens the way the screen controller opens its screens: everything
    // else hidden, the menu backdrop shown with it.
    SceneObject* menuBackdrop = parts.menu;
    SceneObject* highScores = parts.highScores;
    MakeButton(parts, SceneNames::kLeaderboardButton, parts.mainMenu,
               glm::vec3(0.0f, -0.12f, kButtonsInFront), kWideButton, "Leaderboards",
               [menuBackdrop, highScores] {
                   if (ScreenController::Instance) ScreenController::Instance->TurnOffAllScreens();
                   menuBackdrop->SetActive(true);
                   highScores->SetActive(true);
               });

    std::function<void()> selfPlay;
    auto* menu = parts.menuController->GetComponent<MenuController>();
    selfPlay = [menu] { menu->StartTestGame(); };
    MakeButton(parts, SceneNames::kSelfPlayButton, parts.mainMenu,
               glm::vec3(0.0f, -0.32f, kButtonsInFront), kWideButton, "Self-play test run",
               std::move(selfPlay));

    MakeMenuExitButton(parts, parts.mainMenu, glm::vec3(0.0f, -0.52f, kButtonsInFront));
}

}  // namespace salvo
