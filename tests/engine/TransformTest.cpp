// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <glm/gtc/quaternion.hpp>

#include "EngineFixture.h"

namespace salvo::testing {
namespace {

// Checks the transform arithmetic of scene objects: world poses through a parent, reparenting,
// Euler angles, aiming and turning about world axes. Each test sets a pose with easily computed
// numbers and compares the resulting positions or direction vectors component by component, within
// a tolerance because the results pass through float rotations. The tests together fix the
// conventions in use: angles in degrees, forward along +z, up along +y and right along +x.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

using TransformTest = EngineTest;

TEST_F(TransformTest, WorldPositionFollowsParentPoseAndScale) {
    SceneObject& parent = scene.CreateObject("parent");
    parent.transform().localPosition = {1.0f, 2.0f, 3.0f};
    parent.transform().localScale = {2.0f, 2.0f, 2.0f};
    parent.transform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    SceneObject& child = scene.CreateObject("child", &parent.transform());
    child.transform().localPosition = {1.0f, 0.0f, 0.0f};
    // A quarter turn about z takes local +x to world +y, scaled by 2.
    ExpectVec(child.transform().GetPosition(), {1.0f, 4.0f, 3.0f});

    child.transform().SetPosition({0.0f, 0.0f, 0.0f});
    ExpectVec(child.transform().GetPosition(), {0.0f, 0.0f, 0.0f});
    // Setting a world position runs the parent's pose backwards. The offset from the parent is
    // (-1, -2, -3), turning it back by 90 degrees about z gives (-2, 1, -3), and dividing by the
    // scale of 2 gives this result.
    ExpectVec(child.transform().localPosition, {-1.0f, 0.5f, -1.5f});
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseUnlessAskedNotTo) {
    SceneObject& parent = scene.CreateObject("parent");
    parent.transform().localPosition = {5.0f, 0.0f, 0.0f};
    SceneObject& kept = scene.CreateObject("kept");
    kept.transform().localPosition = {1.0f, 1.0f, 1.0f};
    // By default the world position stays and the local one is recomputed, here to (-4, 1, 1).
    kept.transform().SetParent(&parent.transform());
    ExpectVec(kept.transform().GetPosition(), {1.0f, 1.0f, 1.0f});

    SceneObject& local = scene.CreateObject("local");
    local.transform().localPosition = {1.0f, 1.0f, 1.0f};
    // With false the local position stays as it is and now counts from the parent, so x becomes 5
    // + 1 = 6.
    local.transform().SetParent(&parent.transform(), false);
    ExpectVec(local.transform().GetPosition(), {6.0f, 1.0f, 1.0f});
    EXPECT_EQ(parent.transform().Children().size(), 2u);
}

TEST_F(TransformTest, EulerAnglesRoundTripAndUseTheZThenXThenYOrder) {
    SceneObject& object = scene.CreateObject("o");
    object.transform().SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
    // Angles are read back as positive values, so -90 returns as 270, the same rotation.
    ExpectVec(object.transform().GetLocalEulerAngles(), {0.0f, 0.0f, 270.0f});
    ExpectVec(object.transform().Right(), {0.0f, -1.0f, 0.0f});

    const glm::vec3 angles{30.0f, 45.0f, 60.0f};
    object.transform().SetLocalEulerAngles(angles);
    ExpectVec(object.transform().GetLocalEulerAngles(), angles, 1e-3f);
    // A quaternion product applies its rightmost factor first: z, then x, then y.
    const glm::quat expected = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)) *
                               glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)) *
                               glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 0, 1));
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared: it is 1 for equal rotations whatever the sign.
    EXPECT_NEAR(std::abs(glm::dot(object.transform().localRotation, expected)), 1.0f, 1e-5f);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    SceneObject& object = scene.CreateObject("o");
    object.transform().localPosition = {1.0f, 1.0f, 1.0f};
    object.transform().LookAt({1.0f, 1.0f, 11.0f});
    ExpectVec(object.transform().Forward(), {0.0f, 0.0f, 1.0f});
    object.transform().LookAt({4.0f, 5.0f, 1.0f});
    // The target lies (3, 4, 0) away, a distance of 5, which gives (0.6, 0.8, 0).
    ExpectVec(object.transform().Forward(), {0.6f, 0.8f, 0.0f});
    object.transform().LookAt({1.0f, 10.0f, 1.0f});  // straight up: must not produce NaNs
    ExpectVec(object.transform().Forward(), {0.0f, 1.0f, 0.0f});
}

TEST_F(TransformTest, RotationAboutAWorldAxisIgnoresTheObjectsOwnTilt) {
    SceneObject& object = scene.CreateObject("o");
    object.transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    object.transform().RotateAroundWorldAxis({0.0f, 1.0f, 0.0f}, 90.0f);
    // Forward started pointing down (-y); a turn about world y leaves it pointing down.
    ExpectVec(object.transform().Forward(), {0.0f, -1.0f, 0.0f});
    // The tilt first took up from +y to +z, and the turn about world y carries it on to +x. Only
    // this check shows that a turn took place, since forward lies on the axis and does not move.
    ExpectVec(object.transform().Up(), {1.0f, 0.0f, 0.0f});
}

TEST_F(TransformTest, SlerpRunsTheShortWayBetweenRotations) {
    const glm::quat a = Transform::EulerToQuat({0.0f, 0.0f, 0.0f});
    const glm::quat b = Transform::EulerToQuat({0.0f, 90.0f, 0.0f});
    // Halfway between 0 and 90 degrees about y is 45.
    ExpectVec(Transform::QuatToEuler(glm::slerp(a, b, 0.5f)), {0.0f, 45.0f, 0.0f}, 1e-3f);
}

}  // namespace
}  // namespace salvo::testing
