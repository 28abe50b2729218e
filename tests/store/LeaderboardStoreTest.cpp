// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/services/store/LeaderboardStore.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks the SQLite score boards: ranking, paging, reads centred on a user, and how the store
// meets a damaged file. Write keeps one entry per user and board; ReadTop and ReadAroundUser
// return a page whose nextPage cursor goes to ReadNextPage while hasNextPage is true. Equal scores
// rank by the order in which they were written, which has to survive paging and reopening. The
// first fixture opens a store before each test, while the damaged-file fixture leaves that to the
// test, because the file must be spoiled first.
std::vector<std::string> Users(const PageResult& page) {
    std::vector<std::string> users;
    for (const auto& entry : page.entries) users.push_back(entry.userId);
    return users;
}

std::vector<std::int32_t> Ranks(const PageResult& page) {
    std::vector<std::int32_t> ranks;
    for (const auto& entry : page.entries) ranks.push_back(entry.rank);
    return ranks;
}

// After Fill the number in the name is also the expected rank, which lets tests compare users with
// ranks directly.
std::string Player(int i) { return "player" + std::to_string(i); }

// Runs one query on the file with a connection of its own, as an outside look at what was stored.
std::string QueryText(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            // Copied into a string right away, since SQLite's pointer is no longer valid once the
            // statement is finalized.
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        // Also right when preparing failed: the statement is then null, and finalizing null does
        // nothing. The caller gets an empty text for any failure.
        sqlite3_finalize(statement);
    }
    // Runs after a failed open as well, because sqlite3_open usually hands out a connection even
    // then and it must be released.
    sqlite3_close(db);
    return text;
}

class LeaderboardStoreTest : public ::testing::Test {
protected:
    // With a count of 9, player1 gets (9 - 1 + 1) * 10 = 90 and player9 gets 10. Scores are
    // distinct, so write order plays no part in the ranks.
    void Fill(std::string_view board, int count) {
        // Scores count*10 down to 10: player1 leads.
        for (int i = 1; i <= count; ++i) {
            ASSERT_FALSE(store.Write(board, Player(i), (count - i + 1) * 10, false).isError);
        }
    }

    TempDir dir;
    // The data directory is not created by the fixture, so the store has to make it. Declared
    // after dir because it is built from dir's path.
    LeaderboardStore store{dir.Path() / "data"};
};

TEST_F(LeaderboardStoreTest, CreatesVersionedWalDatabaseInDataDir) {
    ASSERT_TRUE(store.IsOpen()) << store.OpenError();
    EXPECT_EQ(store.File(), dir.Path() / "data" / "leaderboards.sqlite");
    EXPECT_TRUE(std::filesystem::exists(store.File()));
    // WAL mode is recorded in the database file itself, which is why a separate connection can see
    // it.
    EXPECT_EQ(QueryText(store.File(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(QueryText(store.File(), "PRAGMA user_version"), "1");
}

TEST_F(LeaderboardStoreTest, SeventyFirstEntryArrivesOnSecondPage) {
    // Scores run from 750 down to 10. Rank 70 has (75 - 70 + 1) * 10 = 60, so the second page
    // starts at rank 71 with 50 and holds the remaining five.
    Fill("Hard", 75);
    const auto first = store.ReadTop("Hard", 70);
    ASSERT_FALSE(first.isError) << first.errorMessage;
    ASSERT_EQ(first.entries.size(), 70u);
    EXPECT_EQ(first.entries.front(), (LeaderboardEntry{1, 750, "player1"}));
    EXPECT_EQ(first.entries.back(), (LeaderboardEntry{70, 60, "player70"}));
    ASSERT_TRUE(first.hasNextPage);

    const auto second = store.ReadNextPage(first.nextPage);
    ASSERT_FALSE(second.isError) << second.errorMessage;
    EXPECT_THAT(Ranks(second), ElementsAre(71, 72, 73, 74, 75));
    EXPECT_EQ(second.entries.front(), (LeaderboardEntry{71, 50, "player71"}));
    EXPECT_FALSE(second.hasNextPage);
}

TEST_F(LeaderboardStoreTest, BoardOfExactlyOnePageHasNoNextPage) {
    Fill("Easy", 70);
    const auto page = store.ReadTop("Easy", 70);
    EXPECT_EQ(page.entries.size(), 70u);
    // A full page alone does not mean that more follows: the store has to find out whether a 71st
    // entry exists.
    EXPECT_FALSE(page.hasNextPage);
}

TEST_F(LeaderboardStoreTest, EqualScoresRankByWriteOrderAcrossPages) {
    for (const char* user : {"carol", "alice", "dave", "bob", "erin"}) {
        ASSERT_FALSE(store.Write("Regular", user, 100, false).isError);
    }
    // Written after the five tied users but ranked first: write order decides among equal scores
    // and nowhere else.
    ASSERT_FALSE(store.Write("Regular", "zed", 200, false).isError);
    // Rewriting an equal score must not move alice behind the ones who tied after her.
    EXPECT_FALSE(store.Write("Regular", "alice", 100, false).updated);

    std::vector<std::string> users;
    std::vector<std::int32_t> ranks;
    // A page size of 2 cuts through the tie: zed and carol, alice and dave, bob and erin. A cursor
    // that knew the score alone would skip or repeat users at 100.
    auto page = store.ReadTop("Regular", 2);
    for (;;) {
        // An error ends the loop here, before an unusable cursor is followed.
        ASSERT_FALSE(page.isError) << page.errorMessage;
        for (const auto& entry : page.entries) {
            users.push_back(entry.userId);
            ranks.push_back(entry.rank);
        }
        if (!page.hasNextPage) break;
        page = store.ReadNextPage(page.nextPage);
    }
    EXPECT_THAT(users, ElementsAre("zed", "carol", "alice", "dave", "bob", "erin"));
    EXPECT_THAT(ranks, ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST_F(LeaderboardStoreTest, KeepsFullRangeOfSignedScores) {
    // The two ends of the 64-bit range catch ordering tricks that break there: negating the
    // minimum overflows, and an unsigned comparison would put negative scores on top.
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    ASSERT_FALSE(store.Write("Hard", "low", kMin, false).isError);
    ASSERT_FALSE(store.Write("Hard", "minus", -1200, false).isError);
    ASSERT_FALSE(store.Write("Hard", "zero", 0, false).isError);
    ASSERT_FALSE(store.Write("Hard", "high", kMax, false).isError);
    const auto page = store.ReadTop("Hard", 10);
    EXPECT_THAT(page.entries,
                ElementsAre(LeaderboardEntry{1, kMax, "high"}, LeaderboardEntry{2, 0, "zero"},
                            LeaderboardEntry{3, -1200, "minus"}, LeaderboardEntry{4, kMin, "low"}));
}

TEST_F(LeaderboardStoreTest, KeepsBestScoreUnlessForced) {
    struct Step {
        std::int64_t score;
        bool force;
        bool updated;
        std::int64_t stored;
    };
    // The steps run in order on one entry, so each starts from the stored value of the row before.
    // The last one counts as better because the forced write had lowered the score: 150 beats 100,
    // although 700 was once stored.
    const Step steps[] = {
        {500, false, true, 500},    // first entry
        {300, false, false, 500},   // lower: ignored
        {500, false, false, 500},   // equal: ignored
        {-700, false, false, 500},  // negative, lower
        {700, false, true, 700},    // better
        {100, true, true, 100},     // forced: replaces even a better one
        {150, false, true, 150},
    };
    for (const auto& step : steps) {
        const auto result = store.Write("Easy", "ann", step.score, step.force);
        ASSERT_FALSE(result.isError) << result.errorMessage;
        EXPECT_EQ(result.updated, step.updated) << "writing " << step.score;
        // Asks for up to 10 entries so that a second row for ann would show.
        const auto page = store.ReadTop("Easy", 10);
        ASSERT_EQ(page.entries.size(), 1u) << "a user keeps one entry per board";
        EXPECT_EQ(page.entries[0].score, step.stored) << "after writing " << step.score;
    }
}

TEST_F(LeaderboardStoreTest, ForcedWriteOfTiedScoreCountsAsNewer) {
    ASSERT_FALSE(store.Write("Easy", "ann", 100, false).isError);
    ASSERT_FALSE(store.Write("Easy", "ben", 100, false).isError);
    // The score stays 100, but force makes it a fresh write that takes a later place in the write
    // order, so ben moves ahead. Without force the same call would change nothing.
    ASSERT_TRUE(store.Write("Easy", "ann", 100, true).updated);
    EXPECT_THAT(Users(store.ReadTop("Easy", 10)), ElementsAre("ben", "ann"));
}

TEST_F(LeaderboardStoreTest, BoardsAreSeparateAndUnknownBoardIsEmpty) {
    ASSERT_FALSE(store.Write("Easy", "ann", 10, false).isError);
    ASSERT_FALSE(store.Write("Hard", "ann", 99, false).isError);
    EXPECT_THAT(store.ReadTop("Easy", 5).entries, ElementsAre(LeaderboardEntry{1, 10, "ann"}));
    EXPECT_THAT(store.ReadTop("Hard", 5).entries, ElementsAre(LeaderboardEntry{1, 99, "ann"}));
    // Boards need no creating, so an unknown name is a board without entries and not an error.
    const auto unknown = store.ReadTop("Nightmare", 5);
    EXPECT_FALSE(unknown.isError);
    EXPECT_TRUE(unknown.entries.empty());
    EXPECT_FALSE(unknown.hasNextPage);
}

TEST_F(LeaderboardStoreTest, BoardAndUserNamesAreDataNotSql) {
    // Both names close a quote and then carry a statement of their own. They must come back
    // unchanged as plain text, and the entry in Easy must still be there afterwards.
    const std::string board = "Hard'; DROP TABLE entries; --";
    const std::string user = "x\"); DELETE FROM entries; --";
    ASSERT_FALSE(store.Write("Easy", "ann", 10, false).isError);
    ASSERT_FALSE(store.Write(board, user, 5, false).isError);
    EXPECT_THAT(store.ReadTop(board, 5).entries, ElementsAre(LeaderboardEntry{1, 5, user}));
    EXPECT_THAT(Users(store.ReadTop("Easy", 5)), ElementsAre("ann"));
}

TEST_F(LeaderboardStoreTest, RejectsEmptyNamesAndNonPositiveLimits) {
    struct Case {
        const char* what;
        bool isError;
        std::string message;
    };
    // The two writes run once and their results are kept, while the reads in the table below are
    // simply called twice, for the flag and for the message.
    const auto write = store.Write("", "ann", 1, false);
    const auto writeNoUser = store.Write("Easy", "", 1, false);
    // The last value in the cursor is its limit. A cursor is checked like a direct call, so a bad
    // limit cannot slip in through ReadNextPage.
    const Case cases[] = {
        {"read empty board", store.ReadTop("", 5).isError, store.ReadTop("", 5).errorMessage},
        {"centred on empty board", store.ReadAroundUser("", "ann", 1).isError,
         store.ReadAroundUser("", "ann", 1).errorMessage},
        {"write empty board", write.isError, write.errorMessage},
        {"write empty user", writeNoUser.isError, writeNoUser.errorMessage},
        {"limit 0", store.ReadTop("Easy", 0).isError, store.ReadTop("Easy", 0).errorMessage},
        {"negative limit in cursor", store.ReadNextPage({"Easy", 0, 0, -3}).isError,
         store.ReadNextPage({"Easy", 0, 0, -3}).errorMessage},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.isError) << c.what;
        // The table checks the common prefix; the line after the loop checks that the message also
        // names the method that was called.
        EXPECT_THAT(c.message, StartsWith("LeaderboardStore::")) << c.what;
    }
    EXPECT_THAT(write.errorMessage, StartsWith("LeaderboardStore::Write: "));
    EXPECT_TRUE(store.ReadTop("Easy", 5).entries.empty()) << "no rejected write was stored";
}

TEST_F(LeaderboardStoreTest, OversizedLimitIsCutToMaximumPage) {
    // One entry more than the maximum page, so that cutting the limit leaves something over. If
    // the huge limit were used as given, every entry would come back and hasNextPage would be
    // false.
    Fill("Easy", LeaderboardStore::kMaxPageSize + 1);
    const auto page = store.ReadTop("Easy", std::numeric_limits<std::int32_t>::max());
    ASSERT_FALSE(page.isError) << page.errorMessage;
    EXPECT_EQ(page.entries.size(), static_cast<std::size_t>(LeaderboardStore::kMaxPageSize));
    EXPECT_TRUE(page.hasNextPage);
}

// One centred read on the board of nine: whom to centre on, the page size, the ranks expected
// back, and whether entries remain below the page.
struct CentredCase {
    const char* name;
    int userIndex;  // 1 leads the 9-entry board
    std::int32_t limit;
    std::vector<std::int32_t> ranks;
    bool hasNextPage;

    // GoogleTest finds this by argument lookup and prints the case's name in a failure instead of
    // its raw bytes.
    friend void PrintTo(const CentredCase& c, std::ostream* out) { *out << c.name; }
};

// WithParamInterface is used because the base fixture already derives from Test; TestWithParam
// would bring in a second Test base.
class LeaderboardCentredTest : public LeaderboardStoreTest,
                               public ::testing::WithParamInterface<CentredCase> {};

TEST_P(LeaderboardCentredTest, PutsUserInMiddleOfPage) {
    Fill("Hard", 9);
    const auto& c = GetParam();
    const auto page = store.ReadAroundUser("Hard", Player(c.userIndex), c.limit);
    ASSERT_FALSE(page.isError) << page.errorMessage;
    EXPECT_EQ(Ranks(page), c.ranks);
    EXPECT_EQ(page.hasNextPage, c.hasNextPage);
    // Ranks must be places on the whole board, not on the page. Rank 3 has to be player3 with (10
    // - 3) * 10 = 70, even when it opens the page.
    for (const auto& entry : page.entries) {
        EXPECT_EQ(entry.userId, Player(entry.rank)) << "rank and user agree";
        EXPECT_EQ(entry.score, (10 - entry.rank) * 10);
    }
}

// (limit - 1) / 2 entries stand above the user where there is room: limit 5 at rank 5 gives 3 to
// 7, and limit 4 gives 4 to 7, with one above and two below. At the edges the window slides
// instead of shrinking: rank 2 would start at 0 and starts at 1, and rank 9 would start at 7 but
// moves up to 5 to fill the page.
INSTANTIATE_TEST_SUITE_P(
    Positions, LeaderboardCentredTest,
    ::testing::Values(CentredCase{"Middle", 5, 5, {3, 4, 5, 6, 7}, true},
                      CentredCase{"MiddleEvenLimit", 5, 4, {4, 5, 6, 7}, true},
                      CentredCase{"Top", 1, 5, {1, 2, 3, 4, 5}, true},
                      CentredCase{"NearTop", 2, 5, {1, 2, 3, 4, 5}, true},
                      CentredCase{"Bottom", 9, 5, {5, 6, 7, 8, 9}, false},
                      CentredCase{"OnlyTheUser", 5, 1, {5}, true},
                      CentredCase{"LastOnlyTheUser", 9, 1, {9}, false},
                      CentredCase{
                          "PageLargerThanBoard", 4, 70, {1, 2, 3, 4, 5, 6, 7, 8, 9}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeaderboardStoreTest, CentredReadForAbsentUserIsEmptyNotError) {
    Fill("Hard", 3);
    const auto page = store.ReadAroundUser("Hard", "nobody", 1);
    // An absent user is told from a failure by isError alone, since both could leave the page
    // empty.
    EXPECT_FALSE(page.isError) << page.errorMessage;
    EXPECT_TRUE(page.entries.empty());
    EXPECT_FALSE(page.hasNextPage);
}

TEST_F(LeaderboardStoreTest, CentredReadContinuesOnNextPage) {
    Fill("Hard", 9);
    // The centred page holds ranks 4 to 6. Its cursor is an ordinary one, so the next page goes on
    // at 7 and ends with the board.
    const auto page = store.ReadAroundUser("Hard", Player(5), 3);
    ASSERT_TRUE(page.hasNextPage);
    const auto next = store.ReadNextPage(page.nextPage);
    EXPECT_THAT(Ranks(next), ElementsAre(7, 8, 9));
    EXPECT_FALSE(next.hasNextPage);
}

TEST_F(LeaderboardStoreTest, ReopenedStoreKeepsEntriesAndWriteOrder) {
    ASSERT_FALSE(store.Write("Hard", "first", 50, false).isError);
    {
        // Opened while the fixture's store is still open, so this is a second connection to the
        // same file. The place in the write order has to come from the file: a counter kept in
        // memory would start over and could put second ahead of first.
        LeaderboardStore again(dir.Path() / "data");
        ASSERT_TRUE(again.IsOpen()) << again.OpenError();
        // A tie written after reopening still ranks behind the older entry.
        ASSERT_FALSE(again.Write("Hard", "second", 50, false).isError);
    }
    // Reads after the second store has closed, so both entries and their order come from what was
    // saved.
    LeaderboardStore third(dir.Path() / "data");
    EXPECT_THAT(third.ReadTop("Hard", 5).entries,
                ElementsAre(LeaderboardEntry{1, 50, "first"}, LeaderboardEntry{2, 50, "second"}));
}

// Works on a closed database file. It keeps no store as a member, since each test has to damage or
// replace the file before opening the one it examines.
class LeaderboardDamagedFileTest : public ::testing::Test {
protected:
    // A board spread over many pages, then everything from byte `from` on overwritten.
    static void Exec(const std::filesystem::path& file, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // Closing the last connection folds the write-ahead log back into the main file, so the
        // change is there when ReadBytes looks at it.
        sqlite3_close(db);
    }

    static std::string ReadBytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Writes a board of 2000 entries, then overwrites the file from byte `from` on (if it is that
    // long).
    void WriteBoardThenWreckFrom(std::uintmax_t from) {
        const auto file = dir.Path() / "leaderboards.sqlite";
        {
            // The inner scope closes the store before the file is touched. Otherwise recent
            // entries could still sit in the write-ahead log, outside the bytes being overwritten.
            LeaderboardStore store(dir.Path());
            for (int i = 0; i < 2000; ++i) {
                ASSERT_FALSE(store.Write("Hard", Player(i), i, false).isError);
            }
        }
        const auto size = std::filesystem::file_size(file);
        // The largest value stands for no overwriting: the caller gets an intact board and does
        // its own damage through Exec.
        if (from == std::numeric_limits<std::uintmax_t>::max()) return;
        // Makes sure that there is something to overwrite. On a shorter file the loop below would
        // do nothing and leave the database sound.
        ASSERT_GT(size, from);
        // Opening for both reading and writing keeps the content; an output stream on its own
        // would empty the file first.
        std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(static_cast<std::streamoff>(from));
        // Fills the rest with the low byte of i * 131, for example 44 at i = 100, and ends at the
        // old size. The file keeps its length, so the damage is in the content alone.
        for (auto i = from; i < size; ++i) io.put(static_cast<char>(i * 131));
    }

    TempDir dir;
};

TEST_F(LeaderboardDamagedFileTest, GarbageFileGivesErrorsNotCrash) {
    {
        // The stream must be closed, and so flushed, before the store opens the file. The first
        // byte comes out as 0x5a, while a SQLite file begins with the letter S, 0x53.
        std::ofstream out(dir.Path() / "leaderboards.sqlite", std::ios::binary);
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 37) ^ 0x5a));
    }
    LeaderboardStore store(dir.Path());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_THAT(store.OpenError(), StartsWith("LeaderboardStore::Open: "));
    EXPECT_THAT(store.OpenError(), HasSubstr("file is not a database"));

    // Calls on a store that failed to open carry the reason of that failure, but under the name of
    // the method called, so a log line shows both.
    const auto read = store.ReadTop("Hard", 70);
    EXPECT_TRUE(read.isError);
    EXPECT_THAT(read.errorMessage, StartsWith("LeaderboardStore::ReadTop: "));
    EXPECT_THAT(read.errorMessage, HasSubstr("file is not a database"));
    const auto centred = store.ReadAroundUser("Hard", "ann", 1);
    EXPECT_THAT(centred.errorMessage, StartsWith("LeaderboardStore::ReadAroundUser: "));
    const auto write = store.Write("Hard", "ann", 5, false);
    EXPECT_TRUE(write.isError);
    EXPECT_THAT(write.errorMessage, StartsWith("LeaderboardStore::Write: "));
}

TEST_F(LeaderboardDamagedFileTest, DamagedSchemaPageGivesOpenError) {
    // Past the 100-byte header, so the file still looks like a database.
    WriteBoardThenWreckFrom(100);
    LeaderboardStore store(dir.Path());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_THAT(store.OpenError(), StartsWith("LeaderboardStore::Open: "));
    // The word is SQLite's own for damaged content, unlike the text for a file that is no database
    // at all.
    EXPECT_THAT(store.ReadTop("Hard", 70).errorMessage, HasSubstr("malformed"));
}

TEST_F(LeaderboardDamagedFileTest, ADamagedFileIsRefusedOnOpenAndLeftAsItIs) {
    const auto file = dir.Path() / "leaderboards.sqlite";
    // The damage is held as functions and runs inside the loop, because every case needs its own
    // new file first.
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        // The schema page is intact: only a check of the whole file sees the data pages.
        {"data pages overwritten", [&] { WriteBoardThenWreckFrom(4096); }},
        {"write sequence row deleted",
         [&] {
             // Writes a sound board of 2000 entries. The rows are changed afterwards through plain
             // SQLite, so the file stays a valid database and the fault lies in what the rows say.
             WriteBoardThenWreckFrom(std::numeric_limits<std::uintmax_t>::max());
             Exec(file, "DELETE FROM write_sequence");
         }},
        {"write sequence behind the entries",
         [&] {
             WriteBoardThenWreckFrom(std::numeric_limits<std::uintmax_t>::max());
             // The board took 2000 writes, so a sequence that went on from 5 would give new
             // entries numbers that older ones already have, and ties could no longer be put in
             // order.
             Exec(file, "UPDATE write_sequence SET last = 5");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the next case would open the file damaged by the one before, and filling
        // the board would fail.
        std::filesystem::remove_all(file);
        c.damage();
        // Taken after the damage and before the store opens, then compared after a read and a
        // write were tried. A repair, a new row or a changed header would all show as a
        // difference.
        const std::string before = ReadBytes(file);
        LeaderboardStore store(dir.Path());
        EXPECT_FALSE(store.IsOpen());
        EXPECT_THAT(store.OpenError(), StartsWith("LeaderboardStore::Open: "));
        EXPECT_THAT(store.OpenError(), HasSubstr("is damaged"));
        EXPECT_EQ(store.OpenError().find('\n'), std::string::npos);
        EXPECT_TRUE(store.ReadTop("Hard", 70).isError);
        EXPECT_TRUE(store.Write("Hard", "late", 1, false).isError);
        EXPECT_EQ(ReadBytes(file), before);
    }
}

TEST_F(LeaderboardDamagedFileTest, SchemaVersionsThisProgramCannotReadAreRefused) {
    // The store writes version 1 itself, so 7 stands for a file from a later program and -5 for a
    // number no store would write. The two get different messages.
    const struct {
        const char* version;
        const char* error;
    } cases[] = {{"7", "schema version 7 is newer"}, {"-5", "invalid schema version -5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        std::filesystem::remove_all(dir.Path() / "leaderboards.sqlite");
        {
            // Lets the store create a proper file and close it, so the version number is the one
            // thing wrong with it afterwards.
            LeaderboardStore store(dir.Path());
            ASSERT_TRUE(store.IsOpen());
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.Path() / "leaderboards.sqlite").c_str(), &db), SQLITE_OK);
        const std::string pragma = std::string("PRAGMA user_version=") + c.version;
        ASSERT_EQ(sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        LeaderboardStore store(dir.Path());
        EXPECT_FALSE(store.IsOpen());
        EXPECT_THAT(store.OpenError(), HasSubstr(c.error));
    }
}

TEST_F(LeaderboardDamagedFileTest, DataDirThatIsAFileGivesOpenError) {
    // The data directory's path is taken by a plain file, so no directory can be made there and no
    // database opened inside it. The failure must surface through OpenError like that of a damaged
    // file.
    std::ofstream(dir.Path() / "plain").put('x');
    LeaderboardStore store(dir.Path() / "plain");
    EXPECT_FALSE(store.IsOpen());
    EXPECT_THAT(store.OpenError(), StartsWith("LeaderboardStore::Open: "));
    EXPECT_TRUE(store.ReadTop("Hard", 1).isError);
}

}  // namespace
}  // namespace salvo::store
