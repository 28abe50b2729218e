#include <gtest/gtest.h>

#include <regex>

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
    EXPECT_EQ(first.out, second.out);
    // Progress goes to stderr, the last line counting every game.
    EXPECT_NE(first.err.find("Self-play: 5 of 5 games done"), std::string::npos) << first.err;
}

TEST(AutoplayCommandLineTest, PrintsOneLinePerGame) {
    const auto run = RunSalvoBinary(
        {"--headless", "--autoplay", "--games", "2", "--difficulty", "3", "--seed", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
    std::vector<std::string> games;
    for (const std::string& line : run.ErrLines())
        if (line.rfind("Autoplay game ", 0) == 0) games.push_back(line);
    ASSERT_EQ(games.size(), 2u) << run.err;
    const std::regex format("Autoplay game [12]: (won|lost), score -?[0-9]+");
    for (const std::string& line : games) EXPECT_TRUE(std::regex_match(line, format)) << line;
    EXPECT_EQ(games[0].rfind("Autoplay game 1: ", 0), 0u);
    EXPECT_EQ(games[1].rfind("Autoplay game 2: ", 0), 0u);
}

}  // namespace
}  // namespace salvo
