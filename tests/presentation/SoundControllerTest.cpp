// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/Audio.h"
#include "platform/engine/Scene.h"
#include "presentation/SoundController.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Calls the cues of a SoundController and reads the play history of its audio source to see what
// was played and how. The fixture puts controller and source on one object and gives each clip
// field a clip of its own. One test walks through the cues one by one, the other sends two in the
// same frame. Nothing is listened to: the history entries, with clip, time and one-shot flag, are
// the evidence.
class SoundControllerTest : public ::testing::Test {
protected:
    SoundControllerTest() {
        SceneObject& object = scene.CreateObject("Sound");
        sound = &object.AddComponent<SoundController>();
        sound->source = &object.AddComponent<AudioSource>();
        // The ten clip fields, as pointers to members. A new cue needs its field here as well as a
        // row in the table of cases, or it would be tested without a clip of its own.
        AudioClip* SoundController::*clips[] = {&SoundController::fireWhenReady,
                                                &SoundController::firing,
                                                &SoundController::enemyFiring,
                                                &SoundController::transportDestroyed,
                                                &SoundController::battleshipDestroyed,
                                                &SoundController::cruiserDestroyed,
                                                &SoundController::submarineDestroyed,
                                                &SoundController::destroyerDestroyed,
                                                &SoundController::alarm,
                                                &SoundController::miniExplosion};
        int i = 0;
        for (auto clip : clips) {
            const std::string name = "clip" + std::to_string(i++);
            // Each field gets a separate clip object, clip0 to clip9, so a cue wired to the wrong
            // field shows up when the pointers are compared.
            sound->*clip = scene.CreateClip(name, name + ".wav", 1.0f);
        }
    }

    Scene scene;
    SoundController* sound = nullptr;
};

TEST_F(SoundControllerTest, EachCuePlaysItsOwnClipAsAOneShot) {
    struct Case {
        const char* name;
        std::function<void(SoundController&)> cue;
        AudioClip* SoundController::*clip;
    };
    const Case cases[] = {
        {"FireWhenReady", [](SoundController& s) { s.FireWhenReady(); },
         &SoundController::fireWhenReady},
        {"Firing", [](SoundController& s) { s.Firing(); }, &SoundController::firing},
        {"EnemyFiring", [](SoundController& s) { s.EnemyFiring(); }, &SoundController::enemyFiring},
        {"TransportDestroyed", [](SoundController& s) { s.TransportDestroyed(); },
         &SoundController::transportDestroyed},
        {"BattleshipDestroyed", [](SoundController& s) { s.BattleshipDestroyed(); },
         &SoundController::battleshipDestroyed},
        {"CruiserDestroyed", [](SoundController& s) { s.CruiserDestroyed(); },
         &SoundController::cruiserDestroyed},
        {"SubmarineDestroyed", [](SoundController& s) { s.SubmarineDestroyed(); },
         &SoundController::submarineDestroyed},
        {"DestroyerDestroyed", [](SoundController& s) { s.DestroyerDestroyed(); },
         &SoundController::destroyerDestroyed},
        {"Alarm", [](SoundController& s) { s.Alarm(); }, &SoundController::alarm},
        {"MiniExplosion", [](SoundController& s) { s.MiniExplosion(); },
         &SoundController::miniExplosion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.cue(*sound);
        // Fetched afresh for each case, since the history grows with every cue and the newest
        // entry is the last.
        const AudioPlay& play = sound->source->History().back();
        EXPECT_EQ(play.clip, sound->*c.clip);
        EXPECT_TRUE(play.oneShot);
    }
    // The loop looks only at the newest entry, so a cue that played two sounds could pass there.
    // Ten cases must leave exactly ten entries.
    EXPECT_EQ(sound->source->History().size(), std::size(cases));
}

TEST_F(SoundControllerTest, TwoCuesInOneFrameBothSoundLayered) {
    scene.Step(kFrame);
    sound->SubmarineDestroyed();
    sound->Alarm();
    const auto& history = sound->source->History();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].clip, sound->submarineDestroyed);
    EXPECT_EQ(history[1].clip, sound->alarm);
    // No frame is stepped between the two calls, so both entries carry the same scene time.
    EXPECT_EQ(history[0].time, history[1].time);
    EXPECT_TRUE(history[0].oneShot && history[1].oneShot);
    // The second cue must not silence the first: one-shots are layered over each other, and nobody
    // has asked the source to stop.
    EXPECT_FALSE(sound->source->StopRequested());
}

}  // namespace
}  // namespace salvo
