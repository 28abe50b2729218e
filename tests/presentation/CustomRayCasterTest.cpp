// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/CustomRayCaster.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Checks how CustomRayCaster turns a ray into an end marker and a short drawn line. The fixture
// gives a controller object a line and a marker, and places one square ahead on the z axis. Some
// tests call ShootPointer directly; others step the scene, so that the ray comes from the pointer
// system or, when none is set there, from the component's own pose. ExpectNear compares positions
// axis by axis.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class CustomRayCasterTest : public ::testing::Test {
protected:
    CustomRayCasterTest() {
        SceneObject& hand = scene.CreateObject("Controller");
        hand.AddComponent<LineRenderer>();
        ray = &hand.AddComponent<CustomRayCaster>();
        ray->pointerEnd = &scene.CreateObject("PointerEnd");
        SceneObject& square = scene.CreateObject("Square");
        square.transform().SetPosition({0.0f, 0.0f, 5.0f});
        // Half of the 0.2 depth lies on each side of z = 5, so the near face that the rays meet is
        // at 5 - 0.1 = 4.9.
        square.AddComponent<BoxCollider>().size = {1.0f, 1.0f, 0.2f};
        scene.Step(kFrame);
    }

    Scene scene;
    CustomRayCaster* ray = nullptr;
};

TEST_F(CustomRayCasterTest, LineIsPreparedAsAFadingSpriteLine) {
    LineRenderer* line = ray->line;
    // The fixture never assigns line, so the component has to find the renderer on its own object.
    ASSERT_EQ(line, ray->gameObject().GetComponent<LineRenderer>());
    EXPECT_TRUE(line->enabled);
    EXPECT_FLOAT_EQ(line->width, 0.007f);
    ASSERT_NE(line->material, nullptr);
    EXPECT_EQ(line->material->shader, "Sprites/Default");
    ASSERT_EQ(line->colors.size(), 2u);
    EXPECT_EQ(line->colors[0], glm::vec4(1, 1, 1, 1));
    // The same white with zero alpha, so the line fades out towards its far end.
    EXPECT_EQ(line->colors[1], glm::vec4(1, 1, 1, 0));
    EXPECT_EQ(line->positions.size(), 2u);
}

TEST_F(CustomRayCasterTest, PointingAtASquarePutsTheEndOnItsSurface) {
    ray->ShootPointer({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ExpectNear(ray->endPosition, {0.0f, 0.0f, 4.9f});
    ExpectNear(ray->pointerEnd->transform().GetPosition(), {0.0f, 0.0f, 4.9f});
    ExpectNear(ray->line->positions[0], {0.0f, 0.0f, 0.0f});
    // The drawn line stops 0.5 units along the ray although the hit is 4.9 units away; the marker
    // alone shows the hit point.
    ExpectNear(ray->line->positions[1], {0.0f, 0.0f, 0.5f});
}

TEST_F(CustomRayCasterTest, PointingAtEmptySpaceKeepsTheLastEndAndDrawsHalfAUnit) {
    // Gives the miss that follows a known end position to keep.
    ray->ShootPointer({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const glm::vec3 origin{1.0f, 2.0f, 0.0f};
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    ray->ShootPointer(origin, up);
    ExpectNear(ray->endPosition, {0.0f, 0.0f, 4.9f});
    ExpectNear(ray->pointerEnd->transform().GetPosition(), {0.0f, 0.0f, 4.9f});
    ExpectNear(ray->line->positions[0], origin);
    // Half a unit up from (1, 2, 0) is (1, 2.5, 0).
    ExpectNear(ray->line->positions[1], origin + 0.5f * up);
}

TEST_F(CustomRayCasterTest, FarTargetsAreStillReached) {
    SceneObject& far = scene.CreateObject("FarAway");
    far.transform().SetPosition({0.0f, 5000.0f, 0.0f});
    // A 10-unit cube around y = 5000 has its lower face at 4995, so a ray range shorter than that
    // would miss it.
    far.AddComponent<BoxCollider>().size = glm::vec3(10.0f);
    ray->ShootPointer({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    ExpectNear(ray->endPosition, {0.0f, 4995.0f, 0.0f});
}

TEST_F(CustomRayCasterTest, EveryFrameFollowsThePointerSystemsRay) {
    // An x of 0.2 is inside the square's half width of 0.5, so the ray still hits. It also tells
    // this ray apart from one that starts at x = 0.
    scene.Pointer().SetRay({0.2f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    scene.Step(kFrame);
    ExpectNear(ray->line->positions[0], {0.2f, 0.0f, 0.0f});
    ExpectNear(ray->line->positions[1], {0.2f, 0.0f, 0.5f});
    ExpectNear(ray->endPosition, {0.2f, 0.0f, 4.9f});
}

TEST_F(CustomRayCasterTest, WithoutAPointerRayTheOwnPoseAims) {
    // No pointer ray is set in this test. The moved object makes the line's start show that its
    // pose was used.
    ray->transform().SetPosition({0.0f, 0.0f, 1.0f});
    scene.Step(kFrame);
    const glm::vec3 forward = ray->transform().Forward();
    ExpectNear(ray->line->positions[0], {0.0f, 0.0f, 1.0f});
    ExpectNear(ray->line->positions[1], glm::vec3(0.0f, 0.0f, 1.0f) + 0.5f * forward);
}

}  // namespace
}  // namespace salvo
