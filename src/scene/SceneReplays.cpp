// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "battle/GameRecorder.h"
#include "battle/ReplayList.h"
#include "battle/ReplayPlayer.h"
#include "control/BackButtonPress.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

// Builds the screen of kept games and the playback controls, and ties them to a list and a player
// that live on one controller object. The components come first, because the button actions hold
// references to them; the two builders then fill in the pointers through which the components
// reach their texts and panels. Both panels start inactive. BuildScreens has to run earlier, since
// it makes parts.menu and the GameButtons object used here. This depth puts buttons slightly
// nearer the player than the texts at -0.01.
constexpr float kInFront = -0.03f;

// The list of kept games, off the main menu.
void BuildReplayScreen(SceneParts& parts, ReplayList& list) {
    SceneObject& screen = MakeCentreScreen(parts, SceneNames::kReplayScreen, {1.6f, 1.3f}, "");
    MakeText(parts, "ReplaysTitle", &screen, glm::vec3(0.0f, 0.55f, -0.01f), "Replays", 0.08f);
    constexpr float kTop = 0.4f;
    constexpr float kRowStep = 0.13f;
    // Rows go down from 0.4 in steps of 0.13: row 0 at 0.4, row 1 at 0.27, row 5 at -0.25. A row 6
    // would lie at -0.38, on top of the paging buttons at -0.4, so there is room for six.
    for (int row = 0; row < ReplayList::kRows; ++row) {
        const float y = kTop - kRowStep * static_cast<float>(row);
        list.rowTexts.push_back(&MakeText(parts, "ReplayRow" + std::to_string(row), &screen,
                                          glm::vec3(-0.72f, y, -0.01f), "", 0.055f, glm::vec4(1.0f),
                                          TextAnchor::MiddleLeft));
        // Text and button are pushed in the same pass, so one index finds both. The row is
        // captured by value because the loop variable changes; the list is captured by reference
        // and must outlive the button.
        list.playButtons.push_back(
            &MakeButton(parts, std::string(SceneNames::kReplayPlayPrefix) + std::to_string(row),
                        &screen, glm::vec3(0.58f, y, kInFront), glm::vec3(0.24f, 0.11f, 0.04f),
                        "Play", [&list, row] { list.PlayRow(row); }));
    }
    list.pageText =
        &MakeText(parts, "ReplayPageText", &screen, glm::vec3(0.0f, -0.4f, -0.01f), "", 0.055f);
    list.newerButton =
        &MakeButton(parts, "ReplayNewerButton", &screen, glm::vec3(-0.5f, -0.4f, kInFront),
                    glm::vec3(0.34f, 0.11f, 0.04f), "Newer", [&list] { list.NewerPage(); });
    list.olderButton =
        &MakeButton(parts, "ReplayOlderButton", &screen, glm::vec3(0.5f, -0.4f, kInFront),
                    glm::vec3(0.34f, 0.11f, 0.04f), "Older", [&list] { list.OlderPage(); });
    SceneObject& back =
        MakeButton(parts, SceneNames::kReplayBackButton, &screen, glm::vec3(0.0f, -0.56f, kInFront),
                   glm::vec3(0.5f, 0.1f, 0.04f), "Back", {});
    // The press component sits on the button itself, so the button is made with an empty action
    // and gets its real one once the component exists.
    auto& press = back.AddComponent<BackButtonPress>();
    back.GetComponent<PointerTrigger>()->onPointerClick = [&press] { press.BeckToMenuPressed(); };
    list.screen = &screen;
    list.menuBackdrop = parts.menu;
    screen.SetActive(false);
    parts.replayScreen = &screen;
}

// In the left column where a match's leave and surrender buttons stand: the speeds, pause and
// step, and a line that says what plays.
void BuildReplayControls(SceneParts& parts, ReplayPlayer& player) {
    using namespace SceneLayout;
    // As a child of GameButtons, the controls can show only while that object is active too.
    SceneObject& controls =
        MakeObject(parts, "ReplayControls", parts.scene.FindByName("GameButtons"), glm::vec3(0.0f));
    const glm::vec3 small(0.25f, 0.15f, 0.04f);
    constexpr float kSpeedsY = 0.33f;
    constexpr int kSpeeds[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        // A fresh copy for each button to capture. The offsets are -0.28, 0 and 0.28 for speeds 1,
        // 2 and 4, which leaves 0.03 between buttons 0.25 wide.
        const int speed = kSpeeds[i];
        const float x = kLeftColumnX + 0.28f * static_cast<float>(i - 1);
        MakeButton(parts, "ReplaySpeed" + std::to_string(speed) + "Button", &controls,
                   glm::vec3(x, kSpeedsY, kPanelDepth), small, std::to_string(speed) + "x",
                   [&player, speed] { player.SetSpeed(speed); });
    }
    const glm::vec3 half(0.39f, 0.15f, 0.04f);
    constexpr float kPlayY = 0.11f;
    SceneObject& pause = MakeButton(parts, SceneNames::kReplayPauseButton, &controls,
                                    glm::vec3(kLeftColumnX - 0.205f, kPlayY, kPanelDepth), half,
                                    "Pause", [&player] { player.TogglePause(); });
    MakeButton(parts, SceneNames::kReplayStepButton, &controls,
               glm::vec3(kLeftColumnX + 0.205f, kPlayY, kPanelDepth), half, "Step",
               [&player] { player.Step(); });
    // The label is found by the button's name plus "Label", the name MakeButton gives it, so the
    // two must stay in step.
    player.pauseLabel = pause.FindChild(pause.name + "Label")->GetComponent<TextMesh>();
    TextMesh& status = MakeBandedText(parts, "ReplayStatusText", &controls,
                                      glm::vec3(kRightColumnX, 0.12f, kPanelDepth - 0.01f), 0.07f);
    player.statusText = &status;
    player.controls = &controls;
    controls.SetActive(false);
}

}  // namespace

void BuildReplays(SceneParts& parts) {
    // Kept apart from both panels, so that switching a panel off does not switch off the component
    // that has to bring it back.
    SceneObject& keeper = MakeObject(parts, "ReplayController", nullptr, glm::vec3(0.0f));
    keeper.AddComponent<GameRecorder>();
    auto& player = keeper.AddComponent<ReplayPlayer>();
    auto& list = keeper.AddComponent<ReplayList>();
    BuildReplayScreen(parts, list);
    BuildReplayControls(parts, player);
    parts.replays = &keeper;
}

}  // namespace salvo
