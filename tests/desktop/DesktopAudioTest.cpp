// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/DesktopAudio.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "support/SceneSteps.h"
#include "support/TestPaths.h"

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

// More sources than own channels: the newcomers take silent channels, never the sea's loop.
TEST_F(DesktopAudioTest, ALoopKeepsItsChannelWhenSourcesOutnumberTheChannels) {
    source->clip = call;
    source->loop = true;
    source->Play();
    audio->Update(scene);
    int loopChannel = -1;
    for (int c = 0; c < 16 && loopChannel < 0; ++c)
        if (Mix_Playing(c) != 0) loopChannel = c;
    ASSERT_GE(loopChannel, 0);
    const Mix_Chunk* loop = Mix_GetChunk(loopChannel);
    for (int i = 0; i < 40; ++i) {
        auto& other = scene.CreateObject("Thud" + std::to_string(i)).AddComponent<AudioSource>();
        other.clip = thud;
        other.Play();
    }
    scene.Step(kFrame);
    audio->Update(scene);
    EXPECT_NE(Mix_Playing(loopChannel), 0);
    EXPECT_EQ(Mix_GetChunk(loopChannel), loop);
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

// What the listener hears, written by SDL's disk driver: the mixer's own floats, as played.
std::vector<float> Record(const AudioMix& mix, const std::vector<std::string>& files,
                          AudioCategory category) {
    // Of this process: two test runs on one machine must not write each other's sound.
    const std::string path =
        ::testing::TempDir() + "salvo-mix-" + std::to_string(::getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    {
        DesktopAudio audio({}, mix);
        if (!audio.Available()) return {};
        Scene scene;
        AudioSource& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
        scene.Step(kFrame);
        for (const std::string& file : files) {
            AudioClip* clip = scene.CreateClip(file, "sounds/" + file, 1.0f);
            clip->category = category;
            source.PlayOneShot(clip);
        }
        audio.Update(scene);
        SDL_Delay(1200);
    }
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream raw(path, std::ios::binary);
    std::vector<float> samples;
    for (float sample = 0; raw.read(reinterpret_cast<char*>(&sample), sizeof sample);)
        samples.push_back(sample);
    std::remove(path.c_str());
    return samples;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float sample : samples) peak = std::max(peak, std::fabs(sample));
    return peak;
}

// The loudest pile-up a game makes (a sinking: hits, explosions, the launch, the alarm, at once)
// stays under full scale and still sounds loud; a muted kind is silent.
TEST(DesktopAudioMixTest, LayersNeverClipAndAMutedKindIsSilent) {
    SetLogToStderr(false);
    const std::vector<std::string> pileUp = {
        "hit_impact.wav",     "hit_impact.wav", "hit_impact.wav", "mini_explosion.wav",
        "mini_explosion.wav", "firing.wav",     "alarm.wav",      "enemy_firing.wav"};
    const std::vector<float> loud = Record({}, pileUp, AudioCategory::Effects);
    if (loud.empty()) GTEST_SKIP() << "SDL has no disk audio driver here";
    EXPECT_GT(Peak(loud), 0.5f) << "the pile-up is heard at full strength";
    EXPECT_LT(Peak(loud), 1.0f) << "nothing reaches full scale, so nothing clips";

    // One clip alone comes out at the level it was made at (firing.wav peaks at -3 dB).
    const float alone = Peak(Record({}, {"firing.wav"}, AudioCategory::Effects));
    EXPECT_NEAR(alone, 0.708f, 0.03f);

    AudioMix muted;
    muted.speech = 0.0f;
    EXPECT_EQ(Peak(Record(muted, {"fire_when_ready.wav"}, AudioCategory::Speech)), 0.0f);
    const std::vector<float> quiet = Record(muted, {"fire_when_ready.wav"}, AudioCategory::Effects);
    EXPECT_GT(Peak(quiet), 0.1f) << "the speech volume mutes speech only";
    SetLogToStderr(true);
}

TEST(DesktopAudioPathTest, RelativeClipPathsComeFromTheAssetFolder) {
    SetLogToStderr(false);
    const DesktopAudio built;
    EXPECT_EQ(built.ResolveClipPath("sounds/firing.wav"),
              testing::TestSourceDir() + "/assets/sounds/firing.wav");
    EXPECT_EQ(built.ResolveClipPath("/tmp/x.wav"), "/tmp/x.wav");
    const DesktopAudio installed("/opt/salvo/assets");
    EXPECT_EQ(installed.ResolveClipPath("sounds/firing.wav"),
              "/opt/salvo/assets/sounds/firing.wav");
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo
