// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "platform/engine/Audio.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "presentation/CueCaptions.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Follows captions from playing audio clips to the text on a panel. The fixture wires one
// AudioSource to a CueCaptions component and makes two spoken clips with captions and one sound
// without. The test plays them as one-shots and steps the scene past the end of each clip,
// checking the lines shown and whether the panel is active.
class CueCaptionsTest : public ::testing::Test, public SceneSteps {
protected:
    CueCaptionsTest() : SceneSteps(scene) {
        SceneObject& speaker = scene.CreateObject("Sound");
        source = &speaker.AddComponent<AudioSource>();
        SceneObject& watcher = scene.CreateObject("Captions");
        panel = &scene.CreateObject("CaptionPanel", &watcher.transform());
        // Sits on the panel's parent, so hiding the panel does not deactivate the component's own
        // object.
        captions = &watcher.AddComponent<CueCaptions>();
        captions->source = source;
        captions->panel = panel;
        captions->text = &panel->AddComponent<TextMesh>();
        panel->SetActive(false);
        fire = Spoken("fireWhenReady", "Fire when ready.", 1.2f);
        sunk = Spoken("transportDestroyed", "Transport destroyed.", 1.5f);
        // Made without Spoken, so it is given no caption and serves as the wordless sound.
        launch = scene.CreateClip("firing", "sounds/firing.wav", 1.85f);
        StepFrames(1);
    }
    AudioClip* Spoken(const char* name, const char* words, float seconds) {
        AudioClip* clip = scene.CreateClip(name, "", seconds);
        clip->category = AudioCategory::Speech;
        clip->caption = words;
        return clip;
    }

    Scene scene;
    AudioSource* source = nullptr;
    SceneObject* panel = nullptr;
    CueCaptions* captions = nullptr;
    AudioClip* fire = nullptr;
    AudioClip* sunk = nullptr;
    AudioClip* launch = nullptr;
};

TEST_F(CueCaptionsTest, EachSpokenCueIsReadableForAsLongAsItSounds) {
    source->PlayOneShot(launch);
    StepFrames(1);
    EXPECT_FALSE(panel->activeSelf()) << "a sound without words shows no caption";

    // A sinking hit: both cues at once, each on its own line, in the order they began.
    source->PlayOneShot(fire);
    source->PlayOneShot(sunk);
    StepFrames(1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(captions->Shown(), "Fire when ready.\nTransport destroyed.");

    // The 1.2 s clip is over by now, while the 1.5 s clip still has words to show.
    StepSeconds(1.3);
    EXPECT_EQ(captions->Shown(), "Transport destroyed.") << "the shorter clip has ended";
    // About 1.6 s have passed since both cues began. The 1.85 s launch sound has not run its
    // length, so a wordless sound alone does not hold the panel open.
    StepSeconds(0.3);
    EXPECT_EQ(captions->Shown(), "");
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace salvo
