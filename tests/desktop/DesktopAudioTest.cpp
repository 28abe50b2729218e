// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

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
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "support/SceneSteps.h"
#include "support/TestPaths.h"

namespace salvo {
namespace {

// A recording mixes only when asked, so what plays stays playing while the test looks.
class DesktopAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        DesktopAudio::Options options;
        options.output = DesktopAudio::Output::Recording;
        audio = std::make_unique<DesktopAudio>(options);
        if (!audio->Available()) GTEST_SKIP() << "OpenAL Soft has no loopback device here";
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

TEST_F(DesktopAudioTest, OneShotsLayerOnTheirOwnVoices) {
    source->PlayOneShot(call);
    source->PlayOneShot(call);
    source->PlayOneShot(thud);
    audio->Update(scene);
    EXPECT_EQ(audio->Playing().size(), 3u);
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
    EXPECT_EQ(audio->Playing(), (std::vector<std::string>{"OrcaCall", "Thud"}));
    source->Stop();
    audio->Update(scene);
    EXPECT_EQ(audio->Playing(), std::vector<std::string>{"Thud"});
}

// More sources than own voices: the newcomers take silent voices, never the sea's loop.
TEST_F(DesktopAudioTest, ALoopKeepsItsVoiceWhenSourcesOutnumberTheVoices) {
    source->clip = call;
    source->loop = true;
    source->Play();
    audio->Update(scene);
    ASSERT_EQ(audio->Playing(), std::vector<std::string>{"OrcaCall"});
    for (int i = 0; i < 40; ++i) {
        auto& other = scene.CreateObject("Thud" + std::to_string(i)).AddComponent<AudioSource>();
        other.clip = thud;
        other.Play();
    }
    scene.Step(kFrame);
    audio->Update(scene);
    const std::vector<std::string> playing = audio->Playing();
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "OrcaCall"), 1);
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "Thud"), 15);
}

TEST_F(DesktopAudioTest, MissingClipLogsOnceAndPlaysNothing) {
    AudioClip* missing = scene.CreateClip("Missing", "sounds/no_such_clip.wav", 1.0f);
    source->PlayOneShot(missing);
    audio->Update(scene);
    source->PlayOneShot(missing);
    audio->Update(scene);
    EXPECT_TRUE(audio->Playing().empty());
    int lines = 0;
    for (const std::string& line : log.Lines())
        if (line.rfind("DesktopAudio::BufferFor: cannot load clip \"Missing\"", 0) == 0) ++lines;
    EXPECT_EQ(lines, 1);
}

// What the listener hears, as OpenAL Soft mixes it and the limiter passes it.
std::vector<float> Record(const AudioMix& mix, const std::vector<std::string>& files,
                          AudioCategory category) {
    DesktopAudio::Options options;
    options.mix = mix;
    options.output = DesktopAudio::Output::Recording;
    DesktopAudio audio(options);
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
    return audio.Render(52920);
}

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    // The sign is dropped because a wave can clip on either side: 0.2 and -0.7 give 0.7. No
    // samples at all give 0.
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
    if (loud.empty()) GTEST_SKIP() << "OpenAL Soft has no loopback device here";
    EXPECT_GT(Peak(loud), 0.5f) << "the pile-up is heard at full strength";
    EXPECT_LT(Peak(loud), 1.0f) << "nothing reaches full scale, so nothing clips";

    // One clip alone, heard from inside the head as speech is, comes out at the level it was
    // made at (firing.wav peaks at -3 dB).
    const float alone = Peak(Record({}, {"firing.wav"}, AudioCategory::Speech));
    EXPECT_NEAR(alone, 0.708f, 0.03f);

    AudioMix muted;
    muted.speech = 0.0f;
    EXPECT_EQ(Peak(Record(muted, {"fire_when_ready.wav"}, AudioCategory::Speech)), 0.0f);
    const std::vector<float> quiet = Record(muted, {"fire_when_ready.wav"}, AudioCategory::Effects);
    EXPECT_GT(Peak(quiet), 0.1f) << "the speech volume mutes speech only";
    SetLogToStderr(true);
}

struct Loudness {
    double left = 0.0;
    double right = 0.0;
};

Loudness Of(const std::vector<float>& samples) {
    Loudness sum;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        sum.left += samples[i] * samples[i];
        sum.right += samples[i + 1] * samples[i + 1];
    }
    return sum;
}

// An impact on the grid to the player's left is heard louder on the left, through headphones
// (HRTF) or speakers; with the head turned round, on the right. Speech stays in the middle.
// The impact is a low thud, which a head shades less than a high sound: through HRTF its two
// sides differ by about half, between speakers it is panned almost wholly to one.
TEST(DesktopAudioPlaceTest, AnImpactIsHeardFromWhereItLandsAndTurnsWithTheHead) {
    SetLogToStderr(false);
    const struct {
        DesktopAudio::Ears ears;
        double louder;
    } cases[] = {{DesktopAudio::Ears::Headphones, 1.3}, {DesktopAudio::Ears::Speakers, 4.0}};
    for (const auto& [ears, louder] : cases) {
        const bool headphones = ears == DesktopAudio::Ears::Headphones;
        SCOPED_TRACE(headphones ? "headphones" : "speakers");
        DesktopAudio::Options options;
        options.ears = ears;
        options.output = DesktopAudio::Output::Recording;
        DesktopAudio audio(options);
        if (!audio.Available()) GTEST_SKIP() << "OpenAL Soft has no loopback device here";
        EXPECT_EQ(audio.Hrtf(), headphones);
        Scene scene;
        Camera& head = scene.CreateObject("Head").AddComponent<Camera>();
        // The left grid, 3 m to the player's left.
        AudioSource& grid = scene.CreateObject("LeftGrid").AddComponent<AudioSource>();
        grid.transform().localPosition = {-3.0f, 0.0f, 0.0f};
        AudioSource& voice = scene.CreateObject("Voice").AddComponent<AudioSource>();
        AudioClip* impact = scene.CreateClip("HitImpact", "sounds/hit_impact.wav", 1.0f);
        AudioClip* speech = scene.CreateClip("Alarm", "sounds/alarm.wav", 1.0f);
        speech->category = AudioCategory::Speech;
        scene.Step(kFrame);
        const auto heard = [&](AudioSource& source, AudioClip* clip) {
            source.PlayOneShot(clip);
            audio.Update(scene);
            // The whole clip, so that the next one plays alone.
            return Of(audio.Render(44100));
        };

        const Loudness facing = heard(grid, impact);
        EXPECT_GT(facing.left, louder * facing.right);
        head.transform().localRotation = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
        scene.Step(kFrame);
        const Loudness turned = heard(grid, impact);
        EXPECT_GT(turned.right, louder * turned.left);

        const Loudness middle = heard(voice, speech);
        EXPECT_GT(middle.left, 0.0);
        EXPECT_NEAR(middle.left / middle.right, 1.0, 0.01);

        // The sea's bed, heard everywhere: as loud on both sides, but not the same on both.
        AudioSource& bed = scene.CreateObject("Sea").AddComponent<AudioSource>();
        bed.placed = false;
        AudioClip* sea = scene.CreateClip("AmbientSea", "sounds/ambient_sea.wav", 10.0f);
        sea->category = AudioCategory::Music;
        scene.Step(kFrame);
        bed.PlayOneShot(sea);
        audio.Update(scene);
        const std::vector<float> wide = audio.Render(44100);
        const Loudness around = Of(wide);
        EXPECT_NEAR(around.left / around.right, 1.0, 0.05);
        double apart = 0.0;
        for (std::size_t i = 0; i + 1 < wide.size(); i += 2)
            apart += std::fabs(wide[i] - wide[i + 1]);
        EXPECT_GT(apart, 0.1 * std::sqrt(around.left) * std::sqrt(wide.size() / 2.0));
    }
    SetLogToStderr(true);
}

// Through a real output (SDL's dummy driver: an audio thread without a sound card).
TEST(DesktopAudioDeviceTest, PlaysThroughSdlsAudioOutput) {
    SetLogToStderr(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        DesktopAudio audio;
        if (!audio.Available()) GTEST_SKIP() << "SDL has no dummy audio driver here";
        Scene scene;
        AudioSource& source = scene.CreateObject("Speaker").AddComponent<AudioSource>();
        AudioClip* call = scene.CreateClip("OrcaCall", "sounds/orca_call.wav", 3.0f);
        scene.Step(kFrame);
        source.PlayOneShot(call);
        audio.Update(scene);
        EXPECT_EQ(audio.Playing(), std::vector<std::string>{"OrcaCall"});
    }
    unsetenv("SDL_AUDIODRIVER");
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
