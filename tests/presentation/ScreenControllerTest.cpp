// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "presentation/ScreenController.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Drives a ScreenController in a scene of its own and reads back which screen objects are switched
// on. The fixture fills eighteen screen fields with fresh objects and remembers them in order.
// Several tests switch everything on, make one call or step one frame, and compare what is left.
// Stepping the scene runs the controller's start and its reading of the back button, which the
// headless VR runtime supplies through the scene's seams.
class ScreenControllerTest : public ::testing::Test {
protected:
    ScreenControllerTest() {
        SetLogToStderr(false);
        scene.seams.vr = &vr;
        SceneObject& root = scene.CreateObject("Screens");
        screens = &root.AddComponent<ScreenController>();
        // Pointers to members let one loop fill the fields, and let the table of cases below name
        // a screen. Their order becomes the order of Visible(), so menu has to come first, or the
        // expected lists in the tests no longer match.
        SceneObject* ScreenController::*fields[] = {
            &ScreenController::menu,
            &ScreenController::main,
            &ScreenController::multiplayer,
            &ScreenController::multiplayerCreateGame,
            &ScreenController::newGame,
            &ScreenController::credits,
            &ScreenController::testGame,
            &ScreenController::highScores,
            &ScreenController::lost,
            &ScreenController::won,
            &ScreenController::placement,
            &ScreenController::player,
            &ScreenController::enemy,
            &ScreenController::multiplayerWon,
            &ScreenController::multiplayerLost,
            &ScreenController::noConnection,
            &ScreenController::lostConnection,
            &ScreenController::backButtonPressed,
        };
        for (auto field : fields) {
            // The count before the push numbers the objects, so menu becomes screen0 and
            // backButtonPressed screen17.
            SceneObject& screen = scene.CreateObject("screen" + std::to_string(all.size()));
            screens->*field = &screen;
            all.push_back(&screen);
        }
    }

    // Goes by each object's own switch, not its parents', and keeps the order of all, so a result
    // compares directly with a written list.
    std::vector<SceneObject*> Visible() const {
        std::vector<SceneObject*> shown;
        for (SceneObject* screen : all)
            if (screen->activeSelf()) shown.push_back(screen);
        return shown;
    }

    void ShowEverything() {
        for (SceneObject* screen : all) screen->SetActive(true);
    }

    Scene scene;
    HeadlessVrRuntime vr;
    ScreenController* screens = nullptr;
    std::vector<SceneObject*> all;
};

TEST_F(ScreenControllerTest, StartOpensOnTheMainMenuAlone) {
    ShowEverything();
    scene.Step(kFrame);
    // Instance is static and outlives a fixture. As the first controller keeps it, this holds only
    // if the controller of an earlier test in the same process has given it up.
    EXPECT_EQ(ScreenController::Instance, screens);
    EXPECT_EQ(Visible(), (std::vector<SceneObject*>{screens->menu, screens->main}));
}

TEST_F(ScreenControllerTest, EachShowOperationLeavesOnlyTheMenuAndItsScreen) {
    struct Case {
        const char* name;
        std::function<void(ScreenController&)> show;
        SceneObject* ScreenController::*screen;
    };
    const Case cases[] = {
        {"BackToMain", [](ScreenController& c) { c.BackToMain(); }, &ScreenController::main},
        {"LostScreen", [](ScreenController& c) { c.LostScreen(); }, &ScreenController::lost},
        {"WonScreen", [](ScreenController& c) { c.WonScreen(); }, &ScreenController::won},
        {"MultiplayerNewGame", [](ScreenController& c) { c.MultiplayerNewGame(); },
         &ScreenController::multiplayerCreateGame},
        {"ShowMultiplayer", [](ScreenController& c) { c.ShowMultiplayer(); },
         &ScreenController::multiplayer},
        {"ShowMultiplayerWon", [](ScreenController& c) { c.ShowMultiplayerWon(); },
         &ScreenController::multiplayerWon},
        {"ShowMultiplayerLost", [](ScreenController& c) { c.ShowMultiplayerLost(); },
         &ScreenController::multiplayerLost},
        {"ShowNoConnection", [](ScreenController& c) { c.ShowNoConnection(); },
         &ScreenController::noConnection},
        {"ShowLostConnection", [](ScreenController& c) { c.ShowLostConnection(); },
         &ScreenController::lostConnection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switching everything on again makes a screen that the call forgets to hide show up, and
        // keeps one case from leaning on the last.
        ShowEverything();
        // No frame is stepped in this test, so the call itself has to do the switching, not a
        // later update.
        c.show(*screens);
        EXPECT_EQ(Visible(), (std::vector<SceneObject*>{screens->menu, screens->*c.screen}));
        EXPECT_FALSE(screens->backButtonPressed->activeSelf());
    }
}

TEST_F(ScreenControllerTest, TurnOffAllScreensHidesEveryScreenAndLogsTheTime) {
    // 36 frames at 72 a second make 0.5 s, the time the log line must carry. Stepping before the
    // capture begins also keeps start-up output out of the single line expected below.
    for (int i = 0; i < 36; ++i) scene.Step(kFrame);
    ShowEverything();
    LogCapture log;
    screens->TurnOffAllScreens();
    EXPECT_TRUE(Visible().empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0];
    const std::string prefix = "Calling Turn Off all screens ";
    // With position 0, rfind matches at the start of the line or not at all, so what follows the
    // prefix can be read as the number.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    EXPECT_NEAR(std::stod(line.substr(prefix.size())), 0.5, 1e-6);
}

TEST_F(ScreenControllerTest, HeldBackButtonFlipsThePanelInEveryFrame) {
    scene.Step(kFrame);
    SceneObject* panel = screens->backButtonPressed;
    ASSERT_FALSE(panel->activeSelf());
    vr.backPressed = true;
    std::vector<bool> states;
    for (int i = 0; i < 3; ++i) {
        scene.Step(kFrame);
        states.push_back(panel->activeSelf());
    }
    // Hidden before the press, the panel flips once a frame while the button is held: shown,
    // hidden, shown.
    EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
    vr.backPressed = false;
    scene.Step(kFrame);
    scene.Step(kFrame);
    EXPECT_TRUE(panel->activeSelf());
    // Only the panel reacts; the menu stays as it was.
    EXPECT_TRUE(screens->main->activeSelf());
}

TEST_F(ScreenControllerTest, PanelUnderAHiddenParentCountsAsHiddenAndIsShown) {
    scene.Step(kFrame);
    SceneObject& parent = scene.CreateObject("PanelParent");
    SceneObject* panel = screens->backButtonPressed;
    panel->transform().SetParent(&parent.transform());
    // The panel's own switch is on while its parent's is off, so it is not seen. A toggle that
    // went by the panel's own switch would turn it off; going by what is seen, it leaves the
    // switch on.
    panel->SetActive(true);
    parent.SetActive(false);
    vr.backPressed = true;
    scene.Step(kFrame);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(ScreenControllerTest, FirstControllerStaysTheInstance) {
    SceneObject& second = scene.CreateObject("SecondScreens");
    auto& later = second.AddComponent<ScreenController>();
    // The second controller is given just the two screens that start-up shows; the test sets none
    // of its other fields before the step.
    later.menu = screens->menu;
    later.main = screens->main;
    scene.Step(kFrame);
    EXPECT_EQ(ScreenController::Instance, screens);
}

}  // namespace
}  // namespace salvo
