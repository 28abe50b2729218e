// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "battle/ReplayList.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/PlayerNameEntry.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

constexpr float kButtonsInFront = -0.03f;
const glm::vec3 kWideButton(0.9f, 0.13f, 0.04f);
const glm::vec3 kHalfButton(0.43f, 0.13f, 0.04f);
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

// The name panel: the typed name with its caret, a hint, and a keyboard the pointer can reach
// from the seat (digits, letters, a case key, space, delete, done).
void BuildNameEntry(SceneParts& parts) {
    using namespace SceneNames;
    SceneObject& screen = MakeCentreScreen(parts, kNameScreen, {1.6f, 1.3f}, "Your name");
    // On an object of its own: the screen is hidden most of the time, and so would its updates be.
    auto& entry = parts.scene.CreateObject("PlayerNameEntry").AddComponent<PlayerNameEntry>();
    entry.screen = &screen;
    entry.menuBackdrop = parts.menu;
    entry.nameText =
        &MakeText(parts, "NameText", &screen, glm::vec3(0.0f, 0.38f, -0.02f), "_", 0.1f);
    entry.hintText = &MakeText(parts, "NameHintText", &screen, glm::vec3(0.0f, 0.28f, -0.02f), "",
                               0.055f, glm::vec4(0.8f, 0.88f, 0.95f, 1.0f));
    const glm::vec3 key(0.12f, 0.1f, 0.04f);
    constexpr float kStep = 0.14f;
    static constexpr const char* kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    float y = 0.15f;
    for (const char* row : kRows) {
        const std::string keys(row);
        const float left = -0.5f * kStep * static_cast<float>(keys.size() - 1);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const char c = keys[i];
            std::function<void()> type = [&entry, c] { entry.Type(c); };
            SceneObject& button =
                MakeButton(parts, std::string(kNameKeyPrefix) + c, &screen,
                           glm::vec3(left + kStep * static_cast<float>(i), y, kButtonsInFront), key,
                           std::string(1, c), std::move(type));
            if (c >= 'a' && c <= 'z') {
                if (SceneObject* label = parts.scene.FindByName(button.name + "Label"))
                    entry.letterLabels.push_back(label->GetComponent<TextMesh>());
            }
        }
        y -= 0.13f;
    }
    const float bottom = y - 0.02f;
    MakeButton(parts, kNameCaseKey, &screen, glm::vec3(-0.56f, bottom, kButtonsInFront),
               glm::vec3(0.2f, 0.1f, 0.04f), "Aa", [&entry] { entry.ToggleCase(); });
    MakeButton(parts, kNameSpaceKey, &screen, glm::vec3(-0.14f, bottom, kButtonsInFront),
               glm::vec3(0.5f, 0.1f, 0.04f), "Space", [&entry] { entry.Type(' '); });
    MakeButton(
        parts, kNameDeleteKey, &screen, glm::vec3(0.24f, bottom, kButtonsInFront),
        glm::vec3(0.2f, 0.1f, 0.04f), "Del", [&entry] { entry.Erase(); },
        parts.materials.buttonDanger);
    MakeButton(parts, kNameDoneButton, &screen, glm::vec3(0.52f, bottom, kButtonsInFront),
               glm::vec3(0.28f, 0.1f, 0.04f), "Done", [&entry] { entry.Done(); });
    screen.SetActive(false);
    parts.nameScreen = &screen;

    // The menu says who is playing, under its title; the name is changed from beside Exit.
    entry.menuNameText =
        &MakeText(parts, "PlayerNameText", parts.mainMenu, glm::vec3(0.0f, 0.45f, -0.02f), "",
                  0.055f, glm::vec4(0.85f, 0.92f, 1.0f, 1.0f));
    MakeButton(parts, kChangeNameButton, parts.mainMenu, glm::vec3(0.49f, -0.52f, kButtonsInFront),
               glm::vec3(0.36f, 0.12f, 0.04f), "Change name", [&entry] { entry.Open(); });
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
               glm::vec3(-0.235f, -0.12f, kButtonsInFront), kHalfButton, "Leaderboards",
               [menuBackdrop, highScores] {
                   if (ScreenController::Instance) ScreenController::Instance->TurnOffAllScreens();
                   menuBackdrop->SetActive(true);
                   highScores->SetActive(true);
               });

    // Beside it, the kept games; the list is read when it opens.
    MakeButton(parts, SceneNames::kReplaysButton, parts.mainMenu,
               glm::vec3(0.235f, -0.12f, kButtonsInFront), kHalfButton, "Replays",
               [&scene = parts.scene] {
                   for (ReplayList* list : scene.All<ReplayList>()) list->Open();
               });

    std::function<void()> selfPlay;
    auto* menu = parts.menuController->GetComponent<MenuController>();
    selfPlay = [menu] { menu->StartTestGame(); };
    MakeButton(parts, SceneNames::kSelfPlayButton, parts.mainMenu,
               glm::vec3(0.0f, -0.32f, kButtonsInFront), kWideButton, "Self-play test run",
               std::move(selfPlay));

    MakeMenuExitButton(parts, parts.mainMenu, glm::vec3(0.0f, -0.52f, kButtonsInFront));
    BuildNameEntry(parts);
}

}  // namespace salvo
