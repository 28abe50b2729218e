#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/desktop/DesktopAudio.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// SDL's dummy driver is a real mixer without a sound card, so channel use can be observed.
class DesktopAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio = std::make_unique<DesktopAudio>();
        if (!audio->Available()) GTEST_SKIP() << "SDL has no dummy audio driver here";
        SceneObject& speaker = scene.CreateObject("Speaker");
        source = &speaker.AddComponent<AudioSource>();
        call = scene.CreateClip("OrcaCall", "sounds/orca_call.wav", 3.0f);
        thud = scene.CreateClip("Thud", "sounds/ship_hits_ground.wav", 1.0f);
        scene.Step(kFrame);
    }
    void TearDown() override {
        audio.reset();
        SetLogToStderr(true);
    }

    Scene scene;
    LogCapture log;
    std::unique_ptr<DesktopAudio> audio;
    AudioSource* source = nullptr;
    AudioClip* call = nullptr;
    AudioClip* thud = nullptr;
};

TEST_F(DesktopAudioTest, OneShotsLayerOnTheirOwnChannels) {
    source->PlayOneShot(call);
    source->PlayOneShot(call);
    source->PlayOneShot(thud);
    audio->Update(scene);
    EXPECT_EQ(Mix_Playing(-1), 3);
    EXPECT_TRUE(source->TakePending().empty()) << "the backend drains what it played";
}

TEST_F(DesktopAudioTest, PlainPlayRestartsTheSourcesClip) {
    source->clip = call;
    source->Play();
    audio->Update(scene);
    source->Play();
    source->PlayOneShot(thud);
    audio->Update(scene);
    // The replay took the place of the first play; the one-shot came on top.
    EXPECT_EQ(Mix_Playing(-1), 2);
    source->Stop();
    audio->Update(scene);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(DesktopAudioTest, MissingClipLogsOnceAndPlaysNothing) {
    AudioClip* missing = scene.CreateClip("Missing", "sounds/no_such_clip.wav", 1.0f);
    source->PlayOneShot(missing);
    audio->Update(scene);
    source->PlayOneShot(missing);
    audio->Update(scene);
    EXPECT_EQ(Mix_Playing(-1), 0);
    int lines = 0;
    for (const std::string& line : log.Lines())
        if (line.rfind("DesktopAudio::ChunkFor: cannot load clip \"Missing\"", 0) == 0) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST(DesktopAudioPathTest, RelativeClipPathsComeFromTheAssetFolder) {
    SetLogToStderr(false);
    const DesktopAudio built;
    EXPECT_EQ(built.ResolveClipPath("sounds/firing.wav"),
              std::string(SALVO_SOURCE_DIR) + "/assets/sounds/firing.wav");
    EXPECT_EQ(built.ResolveClipPath("/tmp/x.wav"), "/tmp/x.wav");
    const DesktopAudio installed("/opt/salvo/assets");
    EXPECT_EQ(installed.ResolveClipPath("sounds/firing.wav"),
              "/opt/salvo/assets/sounds/firing.wav");
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo
