#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "app/SalvoProcess.h"
#include "store/TempDir.h"

namespace salvo {
namespace {

using testing::RunSalvoBinary;

// What the issue asks of the local boards: wins posted by a player show in `salvo scores` with
// the best of them at rank 1.
TEST(ScoresCommandTest, WonGamesShowTheBestFinalScoreAtRankOne) {
    store::TempDir data;
    const std::string dir = data.Path().string();
    const auto games =
        RunSalvoBinary({"--headless", "--autoplay", "--games", "2", "--difficulty", "1", "--seed",
                        "5", "--player", "captain", "--data-dir", dir});
    ASSERT_EQ(games.exitCode, 0) << games.err.substr(
        games.err.size() > 2000 ? games.err.size() - 2000 : 0);
    const std::regex won("Autoplay game [0-9]+: won, score (-?[0-9]+)");
    long best = 0;
    bool anyWin = false;
    for (const std::string& line : games.ErrLines()) {
        std::smatch match;
        if (std::regex_match(line, match, won)) {
            const long score = std::stol(match[1]);
            best = anyWin ? std::max(best, score) : score;
            anyWin = true;
        }
    }
    ASSERT_TRUE(anyWin) << "the seeded games should include a win:\n" << games.err;

    const auto scores =
        RunSalvoBinary({"scores", "Easy", "--data-dir", dir, "--player", "captain"});
    ASSERT_EQ(scores.exitCode, 0) << scores.err;
    const std::string points = std::to_string(best) + "pts";
    EXPECT_NE(scores.out.find("Highscores Easy\n"), std::string::npos) << scores.out;
    EXPECT_NE(scores.out.find("First Place\ncaptain  " + points), std::string::npos) << scores.out;
    EXPECT_NE(scores.out.find("Your Rank\n1  captain  " + points), std::string::npos) << scores.out;

    const auto other = RunSalvoBinary({"scores", "Hard", "--data-dir", dir});
    EXPECT_EQ(other.exitCode, 0);
    EXPECT_EQ(other.out, "Highscores Hard\n") << "an empty board prints its title only";

    const auto unknown = RunSalvoBinary({"scores", "Impossible", "--data-dir", dir});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.ErrLines().size(), 1u) << unknown.err;
    EXPECT_TRUE(unknown.out.empty());
}

}  // namespace
}  // namespace salvo
