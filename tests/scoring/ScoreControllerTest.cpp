// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "ScoringScene.h"
#include "scoring/ScoreController.h"

namespace salvo::testing {
namespace {

constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};

class ScoreControllerTest : public ::testing::Test {
protected:
    // What the turn loop does around the score's hit and miss bookings.
    void PlayerHit() {
        // The counter has to rise before Hit, which books 100 times its value: the first hit of a
        // run gives 100, the second 200.
        ++world.play->consecutiveHits;
        world.score->Hit();
    }
    void PlayerMiss() {
        world.score->Missed();
        // Without this reset the next hit would continue the old run instead of giving 100.
        world.play->consecutiveHits = 0;
    }

    ScoringScene world;
};

TEST_F(ScoreControllerTest, HitsInARunGrowAndAMissStartsTheRunAgain) {
    PlayerHit();
    EXPECT_EQ(world.score->score, 100);
    PlayerHit();
    PlayerHit();
    // The three hits give 100 + 200 + 300; the miss then takes 50, and the next hit starts again
    // at 100.
    EXPECT_EQ(world.score->score, 600);
    PlayerMiss();
    EXPECT_EQ(world.score->score, 550);
    PlayerHit();
    EXPECT_EQ(world.score->score, 650);
}

TEST_F(ScoreControllerTest, WorkedRunOfHitHitMissHit) {
    PlayerHit();
    PlayerHit();
    PlayerMiss();
    PlayerHit();
    EXPECT_EQ(world.score->score, 350);
    EXPECT_EQ(world.text->left2->text, "350");
    EXPECT_EQ(world.text->left2->color, kGreen);
}

struct EventCase {
    const char* name;
    // A lambda rather than a member pointer: built by GCC 12 at -O1 with the sanitizers, a call
    // through a table of member pointers jumps to a wild address.
    void (*event)(ScoreController&);
    int change;
    const char* message;
    glm::vec4 colour;
};

TEST_F(ScoreControllerTest, EachEventBooksItsAmountWritesItsMessageAndRefreshesTheScore) {
    const EventCase cases[] = {
        {"Missed", [](ScoreController& s) { s.Missed(); }, -50, "Missed", kRed},
        {"EnemyHit", [](ScoreController& s) { s.EnemyHit(); }, -100, "Enemy hit", kRed},
        {"EnemyMissed", [](ScoreController& s) { s.EnemyMissed(); }, 50, "Enemy Missed", kGreen},
        {"EnemyShipSunk", [](ScoreController& s) { s.EnemyShipSunk(); }, 1000, "Sunk a ship",
         kGreen},
        {"PlayerShipSunk", [](ScoreController& s) { s.PlayerShipSunk(); }, -1000, "Lost a ship",
         kRed},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.score->score = 200;
        world.text->left1->color = kWhite;
        c.event(*world.score);
        EXPECT_EQ(world.score->score, 200 + c.change);
        EXPECT_EQ(world.text->left1->text, c.message);
        EXPECT_EQ(world.text->left1->color, c.colour);
        EXPECT_EQ(world.text->left2->text, std::to_string(200 + c.change));
    }
    world.play->consecutiveHits = 3;
    world.score->score = 0;
    world.score->Hit();
    EXPECT_EQ(world.score->score, 300);
    EXPECT_EQ(world.text->left1->text, "Hit");
    EXPECT_EQ(world.text->left1->color, kGreen);
}

TEST_F(ScoreControllerTest, NegativeScoreShowsItsSignInRed) {
    world.score->EnemyHit();
    world.score->EnemyHit();
    EXPECT_EQ(world.score->score, -200);
    EXPECT_EQ(world.text->left2->text, "-200");
    EXPECT_EQ(world.text->left2->color, kRed);
    // Four times 50 brings -200 back to exactly 0, which is shown in white.
    world.score->EnemyMissed();
    world.score->EnemyMissed();
    world.score->EnemyMissed();
    world.score->EnemyMissed();
    EXPECT_EQ(world.text->left2->text, "0");
    EXPECT_EQ(world.text->left2->color, kWhite);
}

TEST_F(ScoreControllerTest, LosingTheLastShipCostsOnlyTheSinking) {
    // The opponent's hit that ends the game is never booked as an enemy hit.
    world.score->PlayerShipSunk();
    EXPECT_EQ(world.score->score, -1000);
}

TEST_F(ScoreControllerTest, FinalScoreMultipliesByDifficultyAndIgnoresUnknownLevels) {
    struct Case {
        int score;
        int difficulty;
        int previousFinal;
        int expectedFinal;
    };
    // Difficulties 1 to 3 multiply, as in -150 x 3 = -450, and a zero score still overwrites the
    // old 77. For 0, 4 and -1 the earlier final score stays, which the row with 9 makes visible.
    const Case cases[] = {
        {1250, 1, 0, 1250}, {1250, 2, 0, 2500}, {-150, 3, 0, -450}, {0, 3, 77, 0},
        {500, 0, 0, 0},     {500, 4, 9, 9},     {500, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.score << " at " << c.difficulty);
        world.score->score = c.score;
        world.score->finalScore = c.previousFinal;
        world.global->difficulty = c.difficulty;
        world.score->CalculateFinalScore();
        EXPECT_EQ(world.score->finalScore, c.expectedFinal);
        EXPECT_EQ(world.score->score, c.score);
    }
}

}  // namespace
}  // namespace salvo::testing
