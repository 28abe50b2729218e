// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// What the pointer gets back from what it is on: buttons light up and tick, sink when pressed,
// and an enemy square lights only while it takes a shot.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/ButtonFeedback.h"
#include "scene/SalvoScene.h"
#include "support/SessionFixture.h"

namespace salvo {
namespace {

class PointerFeedbackTest : public SessionFixture {
protected:
    const Material* FaceOf(const char* button) {
        return scene.FindByName(std::string(button) + "Face")->GetComponent<MeshRenderer>()->material;
    }
    bool OutlineOf(const char* button) {
        return scene.FindByName(std::string(button) + "Outline")->activeSelf();
    }
    int HoverPulses() {
        const auto& pulses = session.vr().pulses;
        return static_cast<int>(std::count(pulses.begin(), pulses.end(), HapticPulse::Hover));
    }
};

TEST_F(PointerFeedbackTest, AButtonLightsUnderThePointerTicksOnceAndSinksWhenPressed) {
    StepFrames(2);
    const char* easy = SceneNames::kEasyButton;
    const Material* idle = FaceOf(easy);
    EXPECT_FALSE(OutlineOf(easy));

    scene.Pointer().AimAt(*scene.FindByName(easy));
    StepFrames(2);
    EXPECT_NE(FaceOf(easy), idle) << "a lighter face under the pointer";
    EXPECT_TRUE(OutlineOf(easy));
    EXPECT_EQ(HoverPulses(), 1) << "one tick for coming onto it, none for staying";

    scene.Pointer().AimAt(*scene.FindByName(SceneNames::kRegularButton));
    StepFrames(2);
    EXPECT_EQ(FaceOf(easy), idle);
    EXPECT_FALSE(OutlineOf(easy));
    EXPECT_EQ(HoverPulses(), 2);

    // A press sinks the face into the panel for a moment: the rotate button stays on screen.
    Press(SceneNames::kRegularButton);
    auto* rotate = scene.FindByName(SceneNames::kRotateButton)->GetComponent<ButtonFeedback>();
    const float restingZ = rotate->faceTransform->localPosition.z;
    scene.Pointer().AimAt(rotate->gameObject());
    scene.Pointer().Click();
    StepFrames(2);
    EXPECT_TRUE(rotate->Pressed());
    EXPECT_GT(rotate->faceTransform->localPosition.z, restingZ);
    StepSeconds(0.3);
    EXPECT_FALSE(rotate->Pressed());
    EXPECT_EQ(rotate->faceTransform->localPosition.z, restingZ);
}

TEST_F(PointerFeedbackTest, AnEnemySquareLightsOnlyWhileItTakesAShot) {
    StepFrames(2);
    Press(SceneNames::kEasyButton);
    Press(SceneNames::kRandomFleetButton);
    Press(SceneNames::kReadyButton);
    SceneObject* enemy = scene.FindByName(SceneNames::kEnemyScreen);
    for (int frame = 0; frame < 2000 && !enemy->activeInHierarchy(); ++frame) StepFrames(1);
    ASSERT_TRUE(enemy->activeInHierarchy());
    SceneObject* square = nullptr;
    for (Transform* child : enemy->transform().Children())
        if (child->Object().GetComponent<ButtonFeedback>()) square = &child->Object();
    ASSERT_NE(square, nullptr);
    auto* feedback = square->GetComponent<ButtonFeedback>();
    auto* trigger = square->GetComponent<PointerTrigger>();

    for (int frame = 0; frame < 2000 && !trigger->enabled; ++frame) StepFrames(1);
    ASSERT_TRUE(trigger->enabled) << "the player's turn: the square takes a shot";
    scene.Pointer().AimAt(*square);
    StepFrames(2);
    EXPECT_TRUE(feedback->Lit());
    EXPECT_NE(square->GetComponent<MeshRenderer>()->material, feedback->idle);

    // Out of turn (or once fired at) its trigger is off, and it shows nothing under the ray.
    trigger->enabled = false;
    StepFrames(2);
    EXPECT_FALSE(feedback->Lit());
    EXPECT_EQ(square->GetComponent<MeshRenderer>()->material, feedback->idle);
}

}  // namespace
}  // namespace salvo
