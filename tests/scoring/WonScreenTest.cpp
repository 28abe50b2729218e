// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "ScoringScene.h"
#include "scoring/WonScreen.h"

namespace salvo::testing {
namespace {

class WonScreenTest : public ::testing::Test {
protected:
    void SetUp() override { world.Run(kFrame); }
    ScoringScene world;
};

TEST_F(WonScreenTest, ShowsTheBreakdownOfScoreMultiplierAndFinalScore) {
    world.global->difficulty = 2;
    world.score->score = 1250;
    world.score->CalculateFinalScore();
    world.won->SetFinalScoreText();
    EXPECT_EQ(world.won->finalScoreText->text,
              "Game score\n1250\n\nDifficulty Multiplier\nx2\n\nFinal Score\n2500");
}

TEST_F(WonScreenTest, NegativeScoreOnHardEndsOnMinus450) {
    world.global->difficulty = 3;
    world.score->score = -150;
    world.score->CalculateFinalScore();
    world.won->SetFinalScoreText();
    EXPECT_EQ(world.won->finalScoreText->text,
              "Game score\n-150\n\nDifficulty Multiplier\nx3\n\nFinal Score\n-450");
}

// A difficulty of 7 is shown as x7 but multiplies nothing: the final score stays at 0 instead of
// becoming 2100.
TEST_F(WonScreenTest, UnknownDifficultyShowsItsValueAndTheUnchangedFinalScore) {
    world.global->difficulty = 7;
    world.score->score = 300;
    world.score->CalculateFinalScore();
    world.won->SetFinalScoreText();
    EXPECT_EQ(world.won->finalScoreText->text,
              "Game score\n300\n\nDifficulty Multiplier\nx7\n\nFinal Score\n0");
}

TEST_F(WonScreenTest, AsksForTheRankAndShowsSubmittingScoreMeanwhile) {
    world.won->SetFinalScoreText();
    EXPECT_EQ(world.leaderboard->wonRankText->text, "Submitting Score");
}

TEST_F(WonScreenTest, SinglePlayerWinShowsTextsThenSubmitsTheFinalScore) {
    world.global->difficulty = 3;
    world.score->score = -150;
    // Switched off first, so that the activeSelf check below passes only if PlayerWins turned the
    // screen on.
    world.play->wonScreen->SetActive(false);
    LogCapture log;
    world.play->PlayerWins();
    EXPECT_TRUE(world.play->wonScreen->activeSelf());
    EXPECT_EQ(world.score->finalScore, -450);
    // Cutting at the last newline compares the whole last line, so stray characters before -450
    // would fail.
    EXPECT_EQ(world.won->finalScoreText->text.substr(world.won->finalScoreText->text.rfind('\n')),
              "\n-450");
    EXPECT_EQ(world.leaderboard->wonRankText->text, "Submitting Score");
    ASSERT_EQ(world.services.writes.size(), 1u);
    EXPECT_EQ(world.services.writes[0].board, "Hard");
    EXPECT_EQ(world.services.writes[0].score, -450);
    EXPECT_TRUE(log.Contains("Submitted"));
}

}  // namespace
}  // namespace salvo::testing
