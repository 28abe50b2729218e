// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/MoveSamToLocation.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Follows a MoveSamToLocation missile from its resting point to a target. The fixture places the
// missile, adds its sound, body and after-burn, and steps once so that the component can record
// its start. Tests set targetObject, call PerformFire and step to chosen times after firing,
// checking position, heading and visibility. The target must be set before PerformFire, since its
// position is taken there.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class MoveSamToLocationTest : public ::testing::Test, protected SceneSteps {
protected:
    MoveSamToLocationTest() : SceneSteps(scene) {
        SetLogToStderr(false);
        SceneObject& missile = scene.CreateObject("SAM");
        missile.tag = "SAM";
        // Set before the component is added and stepped, because this is the position it must
        // record as startLocation.
        missile.transform().SetPosition(kRest);
        launch = scene.CreateClip("Launch", "launch.wav", 1.0f);
        auto& source = missile.AddComponent<AudioSource>();
        source.clip = launch;
        sam = &missile.AddComponent<MoveSamToLocation>();
        sam->mesh = &scene.CreateObject("Body", &missile.transform()).AddComponent<MeshRenderer>();
        sam->afterBurnParticle = &scene.CreateObject("AfterBurn", &missile.transform());
        sam->afterBurnParticle->SetActive(false);
        target = &scene.CreateObject("Square");
        target->transform().SetPosition(kTarget);
        scene.Step(kFrame);
    }

    static constexpr glm::vec3 kRest{0.0f, 2.0f, -1.0f};
    static constexpr glm::vec3 kTarget{3.0f, 0.0f, 5.0f};
    Scene scene;
    MoveSamToLocation* sam = nullptr;
    SceneObject* target = nullptr;
    AudioClip* launch = nullptr;
};

TEST_F(MoveSamToLocationTest, RestsHiddenAtItsStartingPoint) {
    EXPECT_FALSE(sam->mesh->enabled);
    // The fixture assigns neither startLocation nor audioSource; the component fills in both.
    ExpectNear(sam->startLocation, kRest);
    EXPECT_EQ(sam->audioSource, sam->gameObject().GetComponent<AudioSource>());
}

TEST_F(MoveSamToLocationTest, FliesToTheTargetWithExponentialEaseInAndTurnsOffAfterTwoSeconds) {
    // A previous flight left the missile elsewhere; every flight starts at the resting point.
    sam->transform().SetPosition({9.0f, 9.0f, 9.0f});
    sam->targetObject = target;
    // Later steps aim at times counted from here, so rounding does not build up from one wait to
    // the next.
    const double fired = scene.Clock().time;
    sam->PerformFire();
    EXPECT_TRUE(sam->mesh->enabled);
    EXPECT_TRUE(sam->afterBurnParticle->activeSelf());
    ASSERT_EQ(sam->audioSource->History().size(), 1u);
    EXPECT_EQ(sam->audioSource->History()[0].clip, launch);
    // No frame has run since the call, so the jump back to the resting point happens inside
    // PerformFire.
    ExpectNear(sam->transform().GetPosition(), kRest);

    StepUntil(fired + 1.0);
    // Halfway through the 2 s flight the ease gives 2^(10 x (0.5 - 1)) = 2^-5 = 0.03125. Of the
    // path (3, -2, 6), 7 units long, only about 0.22 is covered, which puts the missile near
    // (0.094, 1.938, -0.813).
    const float covered = std::pow(2.0f, 10.0f * (0.5f - 1.0f));
    ExpectNear(sam->transform().GetPosition(), kRest + (kTarget - kRest) * covered, 1e-3f);
    // A cosine above 0.999 allows the nose to be about 2.5 degrees off the path.
    EXPECT_GT(glm::dot(sam->transform().Forward(), glm::normalize(kTarget - kRest)), 0.999f);

    StepUntil(fired + 2.0 - kFrame);
    EXPECT_TRUE(sam->mesh->enabled);
    StepUntil(fired + 2.0);
    EXPECT_FALSE(sam->mesh->enabled);
    EXPECT_FALSE(sam->afterBurnParticle->activeSelf());
    ExpectNear(sam->transform().GetPosition(), kTarget);
}

TEST_F(MoveSamToLocationTest, TargetIsTakenWhenTheFlightStarts) {
    sam->targetObject = target;
    const double fired = scene.Clock().time;
    sam->PerformFire();
    // Moved after firing. The missile must still land on the old spot, so the flight may not read
    // the target again on its way.
    target->transform().SetPosition({-4.0f, 1.0f, 0.0f});
    StepUntil(fired + 2.0);
    ExpectNear(sam->transform().GetPosition(), kTarget);
}

}  // namespace
}  // namespace salvo
