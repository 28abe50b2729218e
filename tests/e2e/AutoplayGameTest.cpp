// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "app/AutoplayBot.h"
#include "app/Config.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "control/GlobalController.h"
#include "control/TurnIndicator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "rules/GameRules.h"
#include "scene/SalvoScene.h"
#include "scoring/ScoreController.h"
#include "scoring/TextScreensController.h"
#include "support/SessionFixture.h"

namespace salvo {
namespace {

int CountActive(Scene& scene, const char* screen, const char* pin) {
    int count = 0;
    if (SceneObject* parent = scene.FindByName(screen))
        for (Transform* child : parent->transform().Children())
            if (SceneObject* marker = child->Object().FindChild(pin);
                marker && marker->activeSelf())
                ++count;
    return count;
}

// A whole game against the computer, played only through pointer events, ends on the won or
// the lost screen with one side's fleet fully hit.
class AutoplayGameTest : public SessionFixture {
protected:
    AutoplayGameTest() : SessionFixture(TestSettings(7, "autoplay")) {}
};

TEST_F(AutoplayGameTest, WholeGameThroughThePointerEndsWonOrLost) {
    AutoplayBot bot(scene, {.games = 1, .difficulty = 3, .seed = 7});
    HeadlessRunner runner(scene, {});
    runner.Run([&bot](Scene&) {
        bot.Tick();
        return !bot.Done();
    });
    ASSERT_TRUE(bot.Done());
    ASSERT_FALSE(bot.Stuck());
    ASSERT_EQ(bot.Results().size(), 1u);
    const bool won = bot.Results()[0].won;
    const char* endScreen = won ? SceneNames::kWonScreen : SceneNames::kLostScreen;
    EXPECT_TRUE(scene.FindByName(endScreen)->activeInHierarchy());
    if (won)
        EXPECT_EQ(CountActive(scene, SceneNames::kEnemyScreen, SceneNames::kHitPin), kFleetSquares);
    else
        EXPECT_EQ(CountActive(scene, SceneNames::kPlayerScreen, SceneNames::kHitPin),
                  kFleetSquares);
    EXPECT_TRUE(
        log.ContainsPrefix(won ? "Autoplay game 1: won, score " : "Autoplay game 1: lost, score "));
    // The game is over: nobody's turn, though the enemy grid shows.
    StepFrames(2);
    EXPECT_EQ(scene.FindByName("TurnIndicator")->GetComponent<TurnIndicator>()->text->text, "");
    // The pointer hand feels each of the player's hits, and nothing else of the game.
    const std::vector<HapticPulse>& pulses = session.vr().pulses;
    EXPECT_EQ(std::count(pulses.begin(), pulses.end(), HapticPulse::Hit),
              CountActive(scene, SceneNames::kEnemyScreen, SceneNames::kHitPin));
    EXPECT_EQ(std::count(pulses.begin(), pulses.end(), HapticPulse::Press), 0);
}

// What a scripted game sounds like, taken frame by frame as the audio backend takes it: every
// shot launches once (the player's with the close launch cue, the computer's with its own), every
// missile is heard flying, each of the player's shots lands with a hit or a splash, and every
// spoken cue has its words.
TEST_F(AutoplayGameTest, EveryShotSoundsOnceAndEverySpokenCueHasItsWords) {
    std::map<std::string, int> plays;
    std::map<std::string, int> captioned;
    auto listen = [&] {
        for (AudioSource* source : scene.All<AudioSource>())
            for (const AudioPlay& play : source->TakePending()) {
                ++plays[play.clip->name];
                if (play.clip->category == AudioCategory::Speech && !play.clip->caption.empty())
                    ++captioned[play.clip->name];
            }
    };
    AutoplayBot bot(scene, {.games = 1, .difficulty = 2, .seed = 5});
    HeadlessRunner runner(scene, {});
    runner.Run([&](Scene&) {
        listen();
        bot.Tick();
        return !bot.Done();
    });
    ASSERT_TRUE(bot.Done());
    StepSeconds(3.0);
    listen();

    const int playerHits = CountActive(scene, SceneNames::kEnemyScreen, SceneNames::kHitPin);
    const int playerShots =
        playerHits + CountActive(scene, SceneNames::kEnemyScreen, SceneNames::kMissedPin);
    const int enemyShots = CountActive(scene, SceneNames::kPlayerScreen, SceneNames::kHitPin) +
                           CountActive(scene, SceneNames::kPlayerScreen, SceneNames::kMissedPin);
    ASSERT_GT(playerShots, 0);
    ASSERT_GT(enemyShots, 0);
    EXPECT_EQ(plays["firing"], playerShots);
    EXPECT_EQ(plays["enemyFiring"], enemyShots);
    EXPECT_EQ(plays["samFlight"], playerShots + enemyShots);
    EXPECT_EQ(plays["shotHits"], playerHits);
    EXPECT_EQ(plays["shotMisses"], playerShots - playerHits);
    EXPECT_EQ(plays["missileImpact"], enemyShots) << "the computer's shots land in the camera";
    EXPECT_GE(plays["fireWhenReady"], 1);
    for (const char* spoken : {"fireWhenReady", "transportDestroyed", "battleshipDestroyed",
                               "cruiserDestroyed", "submarineDestroyed", "destroyerDestroyed"})
        EXPECT_EQ(captioned[spoken], plays[spoken]) << spoken;
}

// A self-play run started from the menu: its notice stands beside the grid the computer fires
// at, where the pins do not cover it, and the HUD shows no running score (nobody is playing);
// a game of the player's shows it again.
TEST_F(AutoplayGameTest, SelfPlayFromTheMenuShowsItsNoticeBesideTheGridAndNoScore) {
    StepSeconds(1.0);
    Press(SceneNames::kSelfPlayButton);
    StepSeconds(2.0);
    SceneObject* notice = scene.FindByName(SceneNames::kMissileScreen);
    ASSERT_TRUE(notice->activeInHierarchy());
    float gridRight = -1e9f;
    for (Transform* child : scene.FindByName(SceneNames::kPlayerScreen)->transform().Children())
        if (child->Object().name == SceneNames::kPlayerSquare)
            gridRight = std::max(gridRight, child->GetPosition().x);
    EXPECT_GT(notice->transform().GetPosition().x, gridRight);
    auto* text = FindGlobalController(scene)->text;
    EXPECT_LT(FindGlobalController(scene)->score->score, 0)
        << "the computer's hits are still booked";
    EXPECT_EQ(text->left2->text, "");

    // Leaving a battle asks for a second press.
    Press(SceneNames::kBackButton);
    Press(SceneNames::kBackButton);
    StepSeconds(1.0);
    ASSERT_TRUE(scene.FindByName(SceneNames::kEasyButton)->activeInHierarchy());
    Press(SceneNames::kEasyButton);
    StepSeconds(1.0);
    EXPECT_EQ(text->left2->text, "0");
}

}  // namespace
}  // namespace salvo
