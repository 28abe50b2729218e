// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/MissedMissile.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Follows one MissedMissile shot from launch to the end of its effect, and the camera that watches
// it. PerformFire places the target and the missile by column, row and result, and switches on the
// screen, mesh and after-burn. Stepping the scene then brings the arrival, the impact sound and
// either the hit or the splash effect. The fixture builds the view with its effects switched off,
// so the tests can see which ones a shot turns on. Timing is checked against the scene clock at
// the moment of firing.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The missile-camera view: a grid-sized parent holding the target marker and the missile, a
// camera above it and the screen in the main scene.
class MissedMissileTest : public ::testing::Test, protected SceneSteps {
protected:
    MissedMissileTest() : SceneSteps(scene) {
        SetLogToStderr(false);
        SceneObject& view = scene.CreateObject("MissileView");
        // The offset keeps local and world positions apart, so a mix-up of the two would fail the
        // checks.
        view.transform().SetPosition({100.0f, 200.0f, 0.0f});
        SceneObject& missile = scene.CreateObject("Missile", &view.transform());
        impact = scene.CreateClip("Impact", "impact.wav", 1.0f);
        missile.AddComponent<AudioSource>().clip = impact;
        missed = &missile.AddComponent<MissedMissile>();
        missed->mesh = &missile.AddComponent<MeshRenderer>();
        // Starts off, so a visible mesh after PerformFire is that call's doing.
        missed->mesh->enabled = false;
        missed->missileObject = &missile;
        missed->targetObject = &scene.CreateObject("Target", &view.transform());
        missed->afterBurnParticle = Hidden("AfterBurn", &missile.transform());
        // Both effects hang under the view, not under the missile as the after-burn does, so they
        // do not inherit the missile's movement.
        missed->explosionParticle = Hidden("Splash", &view.transform());
        missed->hitParticle = Hidden("Fire", &view.transform());
        missed->cameraScreen = Hidden("CameraScreen", nullptr);
        missed->missileCamera = &scene.CreateObject("MissileCamera");
        camera = &missed->missileCamera->AddComponent<Camera>();
        camera->renderTarget = "missileCamera";
        scene.Step(kFrame);
    }

    SceneObject* Hidden(const char* name, Transform* parent) {
        SceneObject& object = scene.CreateObject(name, parent);
        object.SetActive(false);
        return &object;
    }

    Scene scene;
    MissedMissile* missed = nullptr;
    Camera* camera = nullptr;
    AudioClip* impact = nullptr;
};

TEST_F(MissedMissileTest, PlacesTargetAndMissileBySquareAndResult) {
    struct Case {
        int col;
        int row;
        bool hasPart;
        glm::vec3 target;
        glm::vec3 launch;
    };
    // Each column moves the target 0.1 along x and each row 0.1 down along y, so column 3, row 7
    // gives (0.3, -0.7). A miss sets the target 0.5 deeper in z, while the launch point stays at z
    // = -0.3961 either way.
    const Case cases[] = {
        {1, 1, true, {0.1f, -0.1f, 0.0f}, {0.1f, -0.1f, -0.3961f}},
        {1, 1, false, {0.1f, -0.1f, 0.5f}, {0.1f, -0.1f, -0.3961f}},
        {3, 7, true, {0.3f, -0.7f, 0.0f}, {0.3f, -0.7f, -0.3961f}},
        {10, 10, false, {1.0f, -1.0f, 0.5f}, {1.0f, -1.0f, -0.3961f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.col << "," << c.row << " " << c.hasPart);
        // Put back to 60 on each pass, so the 30 read below comes from this shot and not from the
        // one before.
        camera->fieldOfView = 60.0f;
        missed->PerformFire(c.col, c.row, c.hasPart);
        EXPECT_EQ(missed->hasPart, c.hasPart);
        ExpectNear(missed->targetObject->transform().localPosition, c.target);
        ExpectNear(missed->transform().localPosition, c.launch);
        EXPECT_FLOAT_EQ(camera->fieldOfView, 30.0f);
        EXPECT_TRUE(missed->cameraScreen->activeSelf());
        EXPECT_TRUE(missed->mesh->enabled);
        EXPECT_TRUE(missed->afterBurnParticle->activeSelf());
    }
}

TEST_F(MissedMissileTest, ArrivesAfter2Point1SecondsWithItsEffectShownForTwoMore) {
    // Both results use the same missile one after the other, so the second pass also shows that a
    // finished shot can be followed by another.
    for (bool hasPart : {true, false}) {
        SCOPED_TRACE(hasPart);
        const double fired = scene.Clock().time;
        missed->PerformFire(3, 7, hasPart);
        // Read after PerformFire, which moves the target, and in world space to match the arrival
        // check.
        const glm::vec3 target = missed->targetObject->transform().GetPosition();
        SceneObject* shown = hasPart ? missed->hitParticle : missed->explosionParticle;
        SceneObject* other = hasPart ? missed->explosionParticle : missed->hitParticle;
        // The history keeps the plays of earlier shots, so the test counts from here.
        const std::size_t playsBefore = missed->audioSource->History().size();

        // One frame early the missile must still be flying; together with the next step this ties
        // the arrival to a single frame.
        StepUntil(fired + 2.1 - kFrame);
        EXPECT_TRUE(missed->mesh->enabled);
        EXPECT_FALSE(shown->activeSelf());
        StepUntil(fired + 2.1);
        EXPECT_FALSE(missed->mesh->enabled);
        EXPECT_FALSE(missed->afterBurnParticle->activeSelf());
        EXPECT_TRUE(shown->activeSelf());
        EXPECT_FALSE(other->activeSelf());
        ExpectNear(missed->transform().GetPosition(), target);
        // Stops the test if nothing was played, because back() on an empty history is undefined.
        ASSERT_EQ(missed->audioSource->History().size(), playsBefore + 1);
        EXPECT_EQ(missed->audioSource->History().back().clip, impact);
        EXPECT_TRUE(missed->cameraScreen->activeSelf());

        // The effect lasts 2 s from the arrival: 2.1 + 2.0 = 4.1 s after firing.
        StepUntil(fired + 4.1 - kFrame);
        EXPECT_TRUE(shown->activeSelf());
        StepUntil(fired + 4.1);
        EXPECT_FALSE(missed->hitParticle->activeSelf());
        EXPECT_FALSE(missed->explosionParticle->activeSelf());
    }
}

TEST_F(MissedMissileTest, CameraFollowsTheMissileOnlyAboveHeight150) {
    missed->PerformFire(5, 5, true);
    SceneObject& body = scene.CreateObject("Body");
    // A separate body replaces the missile as the object the camera watches, so its height can be
    // set by hand while the fired missile flies on.
    missed->missileObject = &body;
    missed->missileCamera->transform().SetPosition({0.0f, 150.0f, 0.0f});
    const glm::quat initial = missed->missileCamera->transform().GetRotation();

    // Exactly 150 is the edge case and does not count as above, so the rotation has to stay bit
    // for bit the same.
    body.transform().SetPosition({10.0f, 150.0f, 0.0f});
    scene.Step(kFrame);
    EXPECT_EQ(missed->missileCamera->transform().GetRotation(), initial);

    // Half a unit above the limit is enough to start the turn.
    body.transform().SetPosition({10.0f, 150.5f, 0.0f});
    scene.Step(kFrame);
    const glm::quat turned = missed->missileCamera->transform().GetRotation();
    EXPECT_NE(turned, initial);
    // One frame turns the camera by 4 x frame time of the way towards the missile.
    Transform& probe = scene.CreateObject("Probe").transform();
    probe.SetPosition({0.0f, 150.0f, 0.0f});
    // The probe stands where the camera stands and gives the rotation of a complete turn, from
    // which the expected part is taken.
    probe.LookAt({10.0f, 150.5f, 0.0f});
    const glm::quat expected = glm::slerp(initial, probe.GetRotation(), float(4.0 * kFrame));
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped; a size of 1 means the two agree.
    EXPECT_NEAR(std::abs(glm::dot(turned, expected)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace salvo
