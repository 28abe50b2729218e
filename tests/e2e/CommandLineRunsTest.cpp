// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "store/TempDir.h"
#include "support/SalvoProcess.h"

namespace salvo {
namespace {

using testing::RunSalvoBinary;

TEST(SelfPlayCommandLineTest, SameSeedGivesTheSameFourStatisticsLines) {
    const std::vector<std::string> args = {"--headless", "--selfplay", "5", "--seed", "1"};
    const auto first = RunSalvoBinary(args);
    const auto second = RunSalvoBinary(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto lines = first.OutLines();
    ASSERT_EQ(lines.size(), 4u) << first.out;
    EXPECT_EQ(lines[0], "Number of games: 5");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("Quickest Game:[0-9]+"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("Slowest Game:[0-9]+"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("Average Moves:[0-9]+"))) << lines[3];
    // The patterns above accept any number, so only this comparison catches a seed that gives,
    // say, an average of 44 once and 45 the next time.
    EXPECT_EQ(first.out, second.out);
    // The progress line is for a terminal; this stderr is a pipe.
    EXPECT_EQ(first.err.find("Self-play:"), std::string::npos) << first.err;
}

// One job is the plain run: these are the figures of this seed from before runs had jobs.
TEST(SelfPlayCommandLineTest, OneJobPrintsThePlainRunsFigures) {
    const auto run =
        RunSalvoBinary({"--headless", "--selfplay", "40", "--seed", "1", "--jobs", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Exact text, so a change in how the seeded numbers are drawn can show here even while two
    // runs still agree with each other.
    EXPECT_EQ(run.out,
              "Number of games: 40\nQuickest Game:28\nSlowest Game:65\nAverage Moves:44\n");
}

// Several jobs split the games between scenes on as many threads; the same seed and jobs give
// the same figures, several levels one block each, and the plot comes out as a picture.
TEST(SelfPlayCommandLineTest, JobsLevelsAndPlot) {
    store::TempDir dir;
    const std::string plot = (dir.Path() / "moves.svg").string();
    const std::vector<std::string> args = {"--headless", "--selfplay",      "12", "--seed",
                                           "4",          "--jobs",          "4",  "--difficulty",
                                           "1,3",        "--selfplay-plot", plot};
    const auto first = RunSalvoBinary(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto lines = first.OutLines();
    ASSERT_EQ(lines.size(), 10u) << first.out;
    EXPECT_EQ(lines[0], "Easy:");
    EXPECT_EQ(lines[1], "Number of games: 12");
    EXPECT_EQ(lines[5], "Hard:");
    EXPECT_EQ(lines[6], "Number of games: 12");
    EXPECT_TRUE(std::regex_match(lines[9], std::regex("Average Moves:[0-9]+"))) << lines[9];
    // The order in which the four threads finish must not reach the output.
    EXPECT_EQ(RunSalvoBinary(args).out, first.out);

    std::ifstream svg(plot);
    // The empty braces make the end-of-stream iterator. If the plot was not written, the string is
    // empty and both searches below fail.
    const std::string picture((std::istreambuf_iterator<char>(svg)), {});
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    EXPECT_NE(picture.find("width=\"960pt\" height=\"540pt\""), std::string::npos);

    const auto refused = RunSalvoBinary({"--headless", "--autoplay", "--difficulty", "1,2"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("several levels are for a --selfplay run"), std::string::npos)
        << refused.err;
}

TEST(AutoplayCommandLineTest, PrintsOneLinePerGame) {
    const auto run = RunSalvoBinary(
        {"--headless", "--autoplay", "--games", "2", "--difficulty", "3", "--seed", "3"});
    // Shows at most the last 2000 characters of stderr; the size test keeps the unsigned
    // subtraction from wrapping on shorter output.
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
    std::vector<std::string> games;
    for (const std::string& line : run.ErrLines())
        if (line.rfind("Autoplay game ", 0) == 0) games.push_back(line);
    ASSERT_EQ(games.size(), 2u) << run.err;
    const std::regex format("Autoplay game [12]: (won|lost), score -?[0-9]+");
    for (const std::string& line : games) EXPECT_TRUE(std::regex_match(line, format)) << line;
    // The pattern takes either number on either line, so the order of the games is checked here.
    EXPECT_EQ(games[0].rfind("Autoplay game 1: ", 0), 0u);
    EXPECT_EQ(games[1].rfind("Autoplay game 2: ", 0), 0u);
}

}  // namespace
}  // namespace salvo
