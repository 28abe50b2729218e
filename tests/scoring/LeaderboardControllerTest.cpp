// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <algorithm>

#include "ScoringScene.h"
#include "scoring/LeaderboardController.h"

namespace salvo::testing {
namespace {

class LeaderboardControllerTest : public ::testing::Test {
protected:
    LeaderboardControllerTest() {
        // Filled before a frame runs, because the start-up load asks for Hard. Three entries go to
        // the podium panels and two to the top-ten list; "me" is the fake's user id, so the last
        // one also feeds the player panel.
        world.services.boards["Hard"] = {
            ScoringScene::Entry(1, "ann", 5000), ScoringScene::Entry(2, "bob", 4000),
            ScoringScene::Entry(3, "cat", 3000), ScoringScene::Entry(4, "dan", 1200),
            ScoringScene::Entry(5, "me", -75)};
    }

    // The first frame starts the controllers; the next pumps deliver the answers.
    void Settle() { world.Run(5 * kFrame); }

    LeaderboardController& board() { return *world.leaderboard; }
    ScoringScene world;
};

TEST_F(LeaderboardControllerTest, StartLoadsTheHardBoardIntoThePanels) {
    Settle();
    EXPECT_EQ(board().title->text, "Highscores Hard");
    EXPECT_EQ(board().firstplace->text, "First Place\nann  5000pts");
    EXPECT_EQ(board().secondplace->text, "Second Place\nbob  4000pts");
    EXPECT_EQ(board().thirdplace->text, "Third Place\ncat  3000pts");
    EXPECT_EQ(board().topten->text, "4th4  dan  1200pts\n5th5  me  -75pts");
    EXPECT_EQ(board().playerPosition->text, "Your Rank\n5  me  -75pts");
    EXPECT_EQ(board().currentCount, 5);
}

TEST_F(LeaderboardControllerTest, LoadIssuesPlayerTopAndPlayerReadsAndLogsBeforeAnswers) {
    LogCapture log;
    // A single frame is enough to issue the three reads but not to deliver their answers, so the
    // finishing message marks the end of issuing and the first-place panel is still empty.
    world.Run(kFrame);
    ASSERT_EQ(world.services.reads.size(), 3u);
    EXPECT_EQ(world.services.reads[0].start, LeaderboardStart::CenteredOnViewer);
    EXPECT_EQ(world.services.reads[0].limit, 1);
    EXPECT_EQ(world.services.reads[1].start, LeaderboardStart::Top);
    EXPECT_EQ(world.services.reads[1].limit, 70);
    EXPECT_EQ(world.services.reads[2].start, LeaderboardStart::CenteredOnViewer);
    EXPECT_EQ(world.services.reads[2].limit, 1);
    EXPECT_TRUE(log.Contains("Getting high scores for Hard"));
    EXPECT_TRUE(log.Contains("Finished getting high scores for Hard"));
    EXPECT_EQ(board().firstplace->text, "");
}

// The board has five entries more than the 70 a load asks for, so the controller has to fetch a
// second page and append it to the first.
TEST_F(LeaderboardControllerTest, SecondPageContinuesTheCountIntoTopTen) {
    auto& big = world.services.boards["Big"];
    // Points are 10000 minus the rank, which makes the rows predictable: rank 4 has 9996 and rank
    // 75 has 9925.
    for (int rank = 1; rank <= 75; ++rank)
        big.push_back(ScoringScene::Entry(rank, "p" + std::to_string(rank), 10000 - rank));
    Settle();
    board().LoadHighScoreTables("Big");
    Settle();
    EXPECT_EQ(board().currentCount, 75);
    EXPECT_EQ(board().firstplace->text, "First Place\np1  9999pts");
    EXPECT_EQ(board().secondplace->text, "Second Place\np2  9998pts");
    EXPECT_EQ(board().thirdplace->text, "Third Place\np3  9997pts");
    const std::string& topten = board().topten->text;
    EXPECT_EQ(topten.rfind("4th4  p4  9996pts", 0), 0u);
    EXPECT_NE(topten.find("21th21  p21  9979pts\n22th"), std::string::npos);
    EXPECT_NE(topten.find("70th70  p70  9930pts\n71th71  p71  9929pts"), std::string::npos);
    // Ranks 4 to 75 make 72 rows, and 71 line breaks between them mean there is none at the end.
    EXPECT_EQ(std::count(topten.begin(), topten.end(), '\n'), 71);
    EXPECT_EQ(topten.size() - topten.rfind("75th75  p75  9925pts"),
              std::string("75th75  p75  9925pts").size());
    // The earlier load of Hard fits on one page, so the only continuation read comes from Big.
    const auto nextPages =
        std::count_if(world.services.reads.begin(), world.services.reads.end(),
                      [](const FakePlatformServices::Read& r) { return r.nextPage; });
    EXPECT_EQ(nextPages, 1);
}

TEST_F(LeaderboardControllerTest, BoardWithTwoEntriesLeavesThirdAndTopTenEmpty) {
    world.services.boards["Easy"] = {ScoringScene::Entry(1, "ann", 10),
                                     ScoringScene::Entry(2, "bob", -20)};
    // Loading Hard first leaves text in the panels, so the empty strings checked below show that
    // the new load cleared them.
    Settle();
    board().LoadHighScoreTables("Easy");
    Settle();
    EXPECT_EQ(board().title->text, "Highscores Easy");
    EXPECT_EQ(board().firstplace->text, "First Place\nann  10pts");
    EXPECT_EQ(board().secondplace->text, "Second Place\nbob  -20pts");
    EXPECT_EQ(board().thirdplace->text, "");
    EXPECT_EQ(board().topten->text, "");
    // No entry for the user on this board: the panel stays as the load left it.
    EXPECT_EQ(board().playerPosition->text, "");
    EXPECT_EQ(board().currentCount, 2);
}

TEST_F(LeaderboardControllerTest, AnEmptyBoardSaysSo) {
    world.services.boards["Easy"] = {};
    Settle();
    board().LoadHighScoreTables("Easy");
    Settle();
    EXPECT_EQ(board().firstplace->text, "No scores yet");
    for (const TextMesh* panel : {board().secondplace, board().thirdplace, board().topten})
        EXPECT_EQ(panel->text, "");
    EXPECT_EQ(board().currentCount, 0);
}

TEST_F(LeaderboardControllerTest, ReadErrorIsLoggedAndLeavesThePanels) {
    Settle();
    LogCapture log;
    PlatformMessage<LeaderboardPage> failed;
    failed.isError = true;
    failed.errorMessage = "network down";
    // The callbacks are called directly with an error, which must keep the panels and the count of
    // the last good load and log one line apiece.
    board().LeaderboardsGetEntriesCallback(failed);
    board().LeaderboardsGetEntriesCallbackUser(failed);
    board().LeaderboardsGetEntriesCallbackUserWonScreen(failed);
    EXPECT_EQ(board().firstplace->text, "First Place\nann  5000pts");
    EXPECT_EQ(board().topten->text, "4th4  dan  1200pts\n5th5  me  -75pts");
    EXPECT_EQ(board().playerPosition->text, "Your Rank\n5  me  -75pts");
    EXPECT_EQ(board().currentCount, 5);
    EXPECT_EQ(log.Lines().size(), 3u);
    for (const std::string& line : log.Lines())
        EXPECT_NE(line.find("network down"), std::string::npos) << line;

    // Through a full load the outcome differs: the title is set and the old rows are cleared
    // before the answer comes, so the error finds blank panels and leaves them blank.
    world.services.failingBoards.insert("Regular");
    board().LoadHighScoreTables("Regular");
    Settle();
    EXPECT_EQ(board().title->text, "Highscores Regular");
    EXPECT_EQ(board().firstplace->text, "");
    EXPECT_EQ(board().currentCount, 0);
    EXPECT_NE(log.Lines().back().find("no leaderboard named 'Regular'"), std::string::npos);
}

TEST_F(LeaderboardControllerTest, SubmitWritesFinalScoreToTheBoardOfTheDifficulty) {
    Settle();
    struct Case {
        int difficulty;
        const char* board;
    };
    const Case cases[] = {{1, "Easy"}, {2, "Regular"}, {3, "Hard"}};
    // Set directly, so the value written doesn't depend on the final score calculation; being
    // negative, it also shows that the sign survives.
    world.score->finalScore = -450;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        world.services.writes.clear();
        world.global->difficulty = c.difficulty;
        LogCapture log;
        board().SubmitHighScore();
        ASSERT_EQ(world.services.writes.size(), 1u);
        EXPECT_EQ(world.services.writes[0].board, c.board);
        EXPECT_EQ(world.services.writes[0].score, int64_t{-450});
        EXPECT_TRUE(world.services.writes[0].extraData.empty());
        EXPECT_FALSE(world.services.writes[0].forceUpdate);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Submitting Highscore", "Submitted"}));
    }
    world.services.writes.clear();
    // Difficulty 0 maps to no board, so no write is issued.
    world.global->difficulty = 0;
    board().SubmitHighScore();
    EXPECT_TRUE(world.services.writes.empty());
}

TEST_F(LeaderboardControllerTest, WriteThatCannotBeIssuedIsReturnedAndLoggedNotThrown) {
    LogCapture log;
    world.services.writeError = "not initialised";
    EXPECT_EQ(board().SubmitHighScoreToPlatform("Hard", 10), "not initialised");
    EXPECT_FALSE(log.Contains("Submitted"));
    EXPECT_TRUE(log.ContainsPrefix("LeaderboardController::SubmitHighScoreToPlatform: not init"));

    // writeError is still set, but the fake throws before it would return it, so the expected text
    // comes from the exception.
    world.services.writeThrows = true;
    std::optional<std::string> error;
    EXPECT_NO_THROW(error = board().SubmitHighScoreToPlatform("Hard", 10));
    EXPECT_EQ(error, "service gone");
    world.global->difficulty = 3;
    EXPECT_NO_THROW(board().SubmitHighScore());
    EXPECT_FALSE(log.Contains("Submitted"));
}

TEST_F(LeaderboardControllerTest, WonScreenShowsSubmittingScoreForThreeSecondsThenTheRank) {
    Settle();
    world.global->difficulty = 3;
    const double shown = world.scene.Clock().time;
    board().LoadWonRankText();
    const std::size_t readsBefore = world.services.reads.size();
    // The tolerance absorbs rounding in the summed frame times; without it the loop could run one
    // frame into the moment when the text changes.
    while (world.scene.Clock().time < shown + 3.0 - 1e-9) {
        EXPECT_EQ(board().wonRankText->text, "Submitting Score");
        world.scene.Step(kFrame);
    }
    // These frames let the wait end, the read go out and its answer come back.
    world.Run(3 * kFrame);
    ASSERT_EQ(world.services.reads.size(), readsBefore + 1);
    const FakePlatformServices::Read& read = world.services.reads.back();
    EXPECT_EQ(read.board, "Hard");
    EXPECT_EQ(read.limit, 1);
    EXPECT_EQ(read.start, LeaderboardStart::CenteredOnViewer);
    EXPECT_GE(read.time, shown + 3.0 - 1e-9);
    EXPECT_EQ(board().wonRankText->text, "Your Rank\n5  me  -75pts");
    EXPECT_EQ(board().playerPosition->text, "Your Rank\n5  me  -75pts");
}

TEST_F(LeaderboardControllerTest, WonRankWithUnknownDifficultyAsksForAnEmptyBoardName) {
    Settle();
    world.global->difficulty = 9;
    LogCapture log;
    board().LoadWonRankText();
    world.Run(3.0 + 3 * kFrame);
    // The fake rejects an empty name, so the error callback logs and the waiting text stays in
    // place.
    EXPECT_EQ(world.services.reads.back().board, "");
    EXPECT_EQ(board().wonRankText->text, "Submitting Score");
    EXPECT_TRUE(log.ContainsPrefix("LeaderboardController::LeaderboardsGetEntriesCallbackUserWon"));
}

}  // namespace
}  // namespace salvo::testing
