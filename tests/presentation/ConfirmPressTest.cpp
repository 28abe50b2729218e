// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/ConfirmPress.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Drives a ConfirmPress button through its two-step press. The fixture hangs a text label under
// the button and gives it an action that counts its runs in ran. Each test presses, lets scene
// time pass where the answer window matters, then reads the count, the label text or Armed().
class ConfirmPressTest : public ::testing::Test, protected SceneSteps {
protected:
    // The SceneSteps base is constructed before the member scene, so it may only hold the
    // reference at this point.
    ConfirmPressTest() : SceneSteps(scene) {
        SceneObject& button = scene.CreateObject("Button");
        label = &scene.CreateObject("ButtonLabel", &button.transform()).AddComponent<TextMesh>();
        label->text = "Surrender";
        confirm = &button.AddComponent<ConfirmPress>();
        confirm->label = label;
        confirm->prompt = "Again to give up";
        confirm->action = [this] { ++ran; };
        StepFrames(1);
    }

    Scene scene;
    TextMesh* label = nullptr;
    ConfirmPress* confirm = nullptr;
    int ran = 0;
};

TEST_F(ConfirmPressTest, SecondPressInTimeRunsTheActionOnce) {
    confirm->Press();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(label->text, "Again to give up");
    // Must stay shorter than armedSeconds, or the second press would only ask again.
    StepSeconds(1.0);
    confirm->Press();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(label->text, "Surrender");
    EXPECT_FALSE(confirm->Armed());
    // The next press asks again.
    confirm->Press();
    EXPECT_EQ(ran, 1);
}

TEST_F(ConfirmPressTest, UnansweredQuestionLapsesAndTheLabelComesBack) {
    confirm->Press();
    // Reading armedSeconds keeps the wait right if the window changes, and the extra 0.1 s clears
    // the limit.
    StepSeconds(confirm->armedSeconds + 0.1);
    EXPECT_FALSE(confirm->Armed());
    EXPECT_EQ(label->text, "Surrender");
    confirm->Press();
    EXPECT_EQ(ran, 0) << "a press after the lapse asks anew";
}

TEST_F(ConfirmPressTest, PressRunsAtOnceWhenNoQuestionIsNeeded) {
    bool underway = false;
    // Captures by reference, so flipping underway changes the answer for the next press.
    confirm->needed = [&underway] { return underway; };
    confirm->Press();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(label->text, "Surrender");
    underway = true;
    confirm->Press();
    EXPECT_EQ(ran, 1);
    // Once armed, the second press runs even if the question is no longer needed.
    underway = false;
    confirm->Press();
    EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace salvo
