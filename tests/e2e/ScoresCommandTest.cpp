// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "store/TempDir.h"
#include "support/ChildProcess.h"
#include "support/SalvoProcess.h"

namespace salvo {
namespace {

using testing::RunSalvoBinary;

// The local boards as a player reads them: wins posted by a player show in `salvo scores` with
// the best of them at rank 1.
TEST(ScoresCommandTest, WonGamesShowTheBestFinalScoreAtRankOne) {
    // One folder serves the whole test: the autoplay run writes its scores there and each `scores`
    // run below reads them back, so the runs share nothing but what is on disk.
    store::TempDir data;
    const std::string dir = data.Path().string();
    const auto games =
        RunSalvoBinary({"--headless", "--autoplay", "--games", "2", "--difficulty", "1", "--seed",
                        "5", "--player", "captain", "--data-dir", dir});
    // Only the last 2000 characters of a long log go into the failure message. 5000 characters
    // start at 3000, a shorter log at 0; without the check the unsigned subtraction would wrap and
    // `substr` would throw.
    ASSERT_EQ(games.exitCode, 0) << games.err.substr(
        games.err.size() > 2000 ? games.err.size() - 2000 : 0);
    // `regex_match` wants the whole line to fit, so a line with more text around it is not taken
    // for a win. The sign is optional because a final score may be negative.
    const std::regex won("Autoplay game [0-9]+: won, score (-?[0-9]+)");
    long best = 0;
    bool anyWin = false;
    for (const std::string& line : games.ErrLines()) {
        std::smatch match;
        if (std::regex_match(line, match, won)) {
            const long score = std::stol(match[1]);
            // The first win is taken as it is and only later ones are compared. Wins of -30 and
            // -10 thus give -10, where comparing against the initial 0 would give a score nobody
            // made.
            best = anyWin ? std::max(best, score) : score;
            anyWin = true;
        }
    }
    ASSERT_TRUE(anyWin) << "the seeded games should include a win:\n" << games.err;

    const auto scores =
        RunSalvoBinary({"scores", "Easy", "--data-dir", dir, "--player", "captain"});
    ASSERT_EQ(scores.exitCode, 0) << scores.err;
    // A table whose columns line up, whatever the widths: rank right, name left, score right.
    const std::string digits = std::to_string(best);
    // The score is padded to the five characters of its heading: 840 gets two spaces, 12345 none.
    // A longer number gets none either, as 5 minus its size would wrap around. "captain" is one
    // letter longer than "Player", hence the three spaces after that heading below.
    const std::string row = "   1  captain  " +
                            std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits +
                            "\n";
    // The row comes twice because the player asked for is also the one at the top. Even if both
    // games are won the board has a single row for captain, with the better score.
    EXPECT_EQ(scores.out, "Highscores Easy\nRank  Player   Score\n" + row + "Your Rank\n" + row);

    const auto json =
        RunSalvoBinary({"scores", "Easy", "--data-dir", dir, "--player", "captain", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // Built once and used in both places of the JSON, for the same reason as the table row. The
    // score stands without quotes, as a number.
    const std::string entry = "{\"rank\": 1, \"player\": \"captain\", \"score\": " + digits + "}";
    EXPECT_EQ(json.out,
              "{\"board\": \"Easy\", \"entries\": [" + entry + "], \"yourRank\": " + entry + "}\n");

    // The wins above must not leak onto another board. One without scores is an ordinary answer,
    // so it exits with 0, and with no `--player` there is no "Your Rank" part.
    const auto other = RunSalvoBinary({"scores", "Hard", "--data-dir", dir});
    EXPECT_EQ(other.exitCode, 0);
    EXPECT_EQ(other.out, "Highscores Hard\nNo scores yet\n");
    // The keys stay in place when there is nothing to tell: an empty array and a null, so a reader
    // of the JSON need not ask whether they exist.
    const auto otherJson = RunSalvoBinary({"scores", "Hard", "--data-dir", dir, "--json"});
    EXPECT_EQ(otherJson.out, "{\"board\": \"Hard\", \"entries\": [], \"yourRank\": null}\n");

    // A board name that does not exist is a usage error, unlike an empty board: exit code 2, one
    // line on stderr, and nothing on stdout that a script could take for a result.
    const auto unknown = RunSalvoBinary({"scores", "Impossible", "--data-dir", dir});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.ErrLines().size(), 1u) << unknown.err;
    EXPECT_TRUE(unknown.out.empty());
}

// The last score of a run is written as the program ends: a store that cannot take it is
// reported and fails the run instead of vanishing with the log line.
TEST(ScoresCommandTest, ARunWhoseScoresWereNotStoredSaysSoAndFails) {
    const struct {
        const char* name;
        // Called with the path of the store before the program starts, so the run finds the file
        // already in this state.
        std::function<void(const std::filesystem::path&)> spoil;
        const char* cause;
    } cases[] = {
        {"not a database",
         [](const std::filesystem::path& file) {
             std::ofstream out(file, std::ios::binary);
             // The first byte is 0x5a, while an SQLite file begins with the letter S (0x53), so
             // the header cannot match. The file must not be left empty, since SQLite takes an
             // empty file for a new database.
             for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 37) ^ 0x5a));
         },
         "file is not a database"},
        {"refuses every write",
         [](const std::filesystem::path& file) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             // The tables are complete, so only the insert fails. The trigger aborts it, and its
             // text becomes SQLite's error message, which is how the words in `cause` reach
             // stderr. `user_version` is kept in the file and outlasts this connection.
             EXPECT_EQ(sqlite3_exec(db,
                                    "CREATE TABLE entries (board TEXT, user_id TEXT, score INTEGER,"
                                    " sequence INTEGER, PRIMARY KEY (board, user_id));"
                                    "CREATE INDEX entries_by_rank ON entries"
                                    " (board, score DESC, sequence);"
                                    "CREATE TABLE write_sequence (id INTEGER PRIMARY KEY CHECK"
                                    " (id = 1), last INTEGER NOT NULL);"
                                    "INSERT INTO write_sequence VALUES (1, 0);"
                                    "CREATE TRIGGER full BEFORE INSERT ON entries"
                                    " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;"
                                    "PRAGMA user_version = 1;",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         "LeaderboardStore::Write: the disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that one spoiled store is never met by the next.
        store::TempDir data;
        c.spoil(data.Path() / "leaderboards.sqlite");
        const auto run = RunSalvoBinary({"--headless", "--autoplay", "--games", "1", "--difficulty",
                                         "1", "--seed", "5", "--data-dir", data.Path().string()});
        // Makes sure there was a score to store. Without a win the exit code below would say
        // nothing about the store.
        ASSERT_NE(run.err.find(": won, score "), std::string::npos) << "the seeded game is a win";
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, ::testing::HasSubstr("salvo: scores of this run were not stored: "));
        EXPECT_THAT(run.err, ::testing::HasSubstr(c.cause));
    }
}

// The player pins a server's key on first use; a server that comes back with another key (a
// reinstall, or somebody else at its address) is refused with the file to edit.
TEST(ScoresCommandTest, AServerWhoseKeyChangedIsRefusedNamingTheFileToEdit) {
    // The server's key and the player's pins live in separate folders, so replacing the one leaves
    // the other as it was.
    store::TempDir serverDir;
    store::TempDir home;
    testing::SalvoServerProcess server(serverDir.Path());
    ASSERT_TRUE(server.Start()) << server.Log();
    // Both runs use this same command line, port included, so the restarted server has to be
    // reachable at the same address and only its key differs.
    const std::vector<std::string> read = {"scores",   "Easy",
                                           "--server", "127.0.0.1:" + std::to_string(server.Port()),
                                           "--player", "ann"};
    const auto first = testing::RunSalvoBinaryIn(home.Path(), read);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "Highscores Easy\nNo scores yet\n");
    const auto pins = home.Path() / "config" / "salvo" / "known_servers";
    ASSERT_TRUE(std::filesystem::exists(pins));

    server.Kill();
    // Removed while the server is down. The next start finds no key and comes up with a new one.
    std::filesystem::remove(serverDir.Path() / "data" / "server.key");
    ASSERT_TRUE(server.Start()) << server.Log();
    const auto refused = testing::RunSalvoBinaryIn(home.Path(), read);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    // Fatal, because the checks below index into these lines.
    ASSERT_EQ(refused.ErrLines().size(), 2u) << refused.err;
    // Both keys as ssh shows them, and the line to delete.
    EXPECT_THAT(refused.ErrLines()[0],
                ::testing::ContainsRegex("identity of the server at 127.0.0.1:[0-9]+ has "
                                         "changed: it shows SHA256:[A-Za-z0-9+/]{43}, pinned is "
                                         "SHA256:[A-Za-z0-9+/]{43} in "));
    EXPECT_THAT(refused.ErrLines()[0], ::testing::HasSubstr(pins.string() + " line 3"));
    EXPECT_THAT(refused.ErrLines()[0], ::testing::HasSubstr("delete that line"));

    // With its only pin gone the server is met as if for the first time, so the new key is
    // accepted.
    std::filesystem::remove(pins);
    const auto trusted = testing::RunSalvoBinaryIn(home.Path(), read);
    EXPECT_EQ(trusted.exitCode, 0) << trusted.err;
}

// /dev/null exists but is no folder, so the store cannot be opened there whatever rights the user
// has. The exact count of two lines keeps the cause and the command's own summary from being
// repeated.
TEST(ScoresCommandTest, AnUnreadableStoreIsNamedOnce) {
    const auto scores = RunSalvoBinary({"scores", "Easy", "--data-dir", "/dev/null"});
    EXPECT_EQ(scores.exitCode, 2);
    ASSERT_EQ(scores.ErrLines().size(), 2u) << scores.err;
    EXPECT_THAT(scores.ErrLines()[0], ::testing::HasSubstr("cannot create folder /dev/null"));
    EXPECT_EQ(scores.ErrLines()[1],
              "salvo scores: the leaderboard store in /dev/null could not be read");
}

}  // namespace
}  // namespace salvo
