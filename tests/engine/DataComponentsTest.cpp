// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "EngineFixture.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Render.h"

namespace salvo::testing {
namespace {

using DataComponentsTest = EngineTest;

// Exercises audio play records, particle start times, tweens and materials against the scene that
// the fixture builds for each test. A test creates objects, steps the scene by frames or seconds,
// and then reads the component state or the captured log. Expected positions and times follow from
// the simulated time stepped so far, so adding or removing a step shifts the later expectations in
// that test.
TEST_F(DataComponentsTest, AudioSourceRecordsOneShotsAndPlainPlaysInOrder) {
    AudioClip* fire = scene.CreateClip("fire", "sounds/firing.wav", 1.8f);
    AudioClip* alarm = scene.CreateClip("alarm", "sounds/alarm.wav", 1.5f);
    AudioSource& source = scene.CreateObject("speaker").AddComponent<AudioSource>();
    source.clip = alarm;
    source.PlayOneShot(fire);
    source.PlayOneShot(fire);
    source.Play();
    // A null clip leaves no record, so the history stays at three: two one-shots of fire and one
    // plain play of the source's own clip.
    source.PlayOneShot(nullptr);
    ASSERT_EQ(source.History().size(), 3u);
    EXPECT_TRUE(source.History()[0].oneShot);
    EXPECT_FALSE(source.History()[2].oneShot);
    EXPECT_EQ(source.CountPlays("fire"), 2);
    EXPECT_EQ(source.TakePending().size(), 3u);
    EXPECT_TRUE(source.TakePending().empty()) << "the backend takes each play once";
}

TEST_F(DataComponentsTest, ParticleEffectStartsWhenItsObjectIsFirstSeenActive) {
    SceneObject& effect = scene.CreateObject("boom");
    ParticleEffect& particles = effect.AddComponent<ParticleEffect>();
    effect.SetActive(false);
    StepFrames(5);
    EXPECT_LT(particles.startTime, 0.0);
    effect.SetActive(true);
    StepFrames(1);
    // Scene time runs on while the object is inactive: five hidden frames plus the first active
    // one give a start of six frames, not one.
    EXPECT_NEAR(particles.startTime, 6 * kFrame, 1e-9);
}

TEST_F(DataComponentsTest, MoveToEasesInExponentiallyAndLandsOnTheTarget) {
    SceneObject& missile = scene.CreateObject("missile");
    StepFrames(1);
    Tween::MoveTo(missile, {0.0f, 0.0f, 10.0f}, 2.0f);
    StepSeconds(1.0);
    // Halfway in time, exponential ease-in has covered 2^-5 of the way.
    EXPECT_NEAR(missile.transform().GetPosition().z, 10.0f * std::pow(2.0f, -5.0f), 0.05f);
    // This brings the total to 2.1 s, past the 2 s duration, so the position must equal the target
    // and not merely come close.
    StepSeconds(1.1);
    EXPECT_FLOAT_EQ(missile.transform().GetPosition().z, 10.0f);
}

TEST_F(DataComponentsTest, PathFollowingIsLinearByArcLengthAndLoopsFromTheStart) {
    scene.DefinePath("Line", {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 0.0f}});
    SceneObject& fish = scene.CreateObject("fish");
    StepFrames(1);
    Tween::FollowPath(fish, {"Line", 4.0f, Easing::Linear, true, 2.0f, true});
    // The two legs add up to 20 units in 4 s, or 5 units per second. One second gives x = 5, three
    // give 15 units, which is 5 up the second leg, and 4.5 s wraps to half a second, x = 2.5.
    StepSeconds(1.0);
    EXPECT_NEAR(fish.transform().GetPosition().x, 5.0f, 0.2f);
    StepSeconds(2.0);
    EXPECT_NEAR(fish.transform().GetPosition().x, 10.0f, 1e-4f);
    EXPECT_NEAR(fish.transform().GetPosition().y, 5.0f, 0.2f);
    StepSeconds(1.5);
    EXPECT_NEAR(fish.transform().GetPosition().x, 2.5f, 0.3f) << "a loop restarts at the start";
    EXPECT_NEAR(fish.transform().GetPosition().y, 0.0f, 1e-4f);

    Tween::FollowPath(fish, {"NoSuchPath", 4.0f});
    EXPECT_TRUE(log.ContainsPrefix("Tween::FollowPath: no path named \"NoSuchPath\""));
}

TEST_F(DataComponentsTest, MaterialsAreOwnedByTheSceneAndSharedByReference) {
    Material* ok = scene.CreateMaterial("placedOK", "Standard", {0.0f, 1.0f, 0.0f, 1.0f});
    MeshRenderer& tile = scene.CreateObject("tile").AddComponent<MeshRenderer>();
    tile.material = ok;
    // The renderer holds a pointer to the material, so a change made after the assignment shows
    // through it.
    ok->color = {0.0f, 0.5f, 0.0f, 1.0f};
    EXPECT_FLOAT_EQ(tile.material->color.y, 0.5f);
    EXPECT_EQ(scene.CreateMaterial("pointer", "Sprites/Default", glm::vec4(1.0f))->shader,
              "Sprites/Default");
}

}  // namespace
}  // namespace salvo::testing
