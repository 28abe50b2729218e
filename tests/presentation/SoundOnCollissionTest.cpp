// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "platform/engine/Audio.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Scene.h"
#include "presentation/SoundOnCollission.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Tests that a SoundOnCollission plays the clip of the audio source on its own object when it hits
// something tagged as ground. One test hands it made-up collisions to try the tag, the other lets
// physics produce the contact.
class SoundOnCollissionTest : public ::testing::Test {
protected:
    SoundOnCollissionTest() {
        SceneObject& crate = scene.CreateObject("Crate");
        source = &crate.AddComponent<AudioSource>();
        source->clip = scene.CreateClip("Thud", "thud.wav", 0.5f);
        sound = &crate.AddComponent<SoundOnCollission>();
        // The fixture never assigns sound->source; it is found by the component itself, and the
        // first test checks that.
        scene.Step(kFrame);
    }

    Scene scene;
    AudioSource* source = nullptr;
    SoundOnCollission* sound = nullptr;
};

TEST_F(SoundOnCollissionTest, OnlyTheExactGroundTagPlaysTheOwnClip) {
    EXPECT_EQ(sound->source, source);
    struct Case {
        const char* tag;
        bool plays;
    };
    const Case cases[] = {{"Ground", true},    {"ground", false},  {"GROUND", false},
                          {"Ground ", false},  {" Ground", false}, {"Grounds", false},
                          {"Untagged", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        SceneObject& other = scene.CreateObject("Other");
        other.tag = c.tag;
        // The history carries over from case to case, so each is measured against the count just
        // before it.
        const std::size_t before = source->History().size();
        sound->OnCollisionEnter(Collision{&other});
        ASSERT_EQ(source->History().size(), before + (c.plays ? 1 : 0));
        if (c.plays) {
            EXPECT_EQ(source->History().back().clip, source->clip);
            EXPECT_FALSE(source->History().back().oneShot);
        }
    }
}

TEST_F(SoundOnCollissionTest, FallingBodyLandingOnTheGroundPlaysOnce) {
    SceneObject& crate = sound->gameObject();
    crate.transform().SetPosition({0.0f, 1.0f, 0.0f});
    crate.AddComponent<BoxCollider>().size = glm::vec3(0.2f);
    auto& body = crate.AddComponent<Rigidbody>();
    body.isKinematic = false;
    SceneObject& ground = scene.CreateObject("Seabed");
    // The object is named Seabed, so only the tag can make it count as ground.
    ground.tag = "Ground";
    ground.AddComponent<BoxCollider>().size = {10.0f, 0.1f, 10.0f};
    // Two seconds at 72 frames a second: a drop of under a metre is over in about half a second,
    // and the crate then lies there without a second play.
    for (int i = 0; i < 72 * 2; ++i) scene.Step(kFrame);
    EXPECT_EQ(source->CountPlays("Thud"), 1);
}

}  // namespace
}  // namespace salvo
