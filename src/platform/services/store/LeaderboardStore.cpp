// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/LeaderboardStore.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace salvo::store {

namespace {

// Version 1: one row per board and user. `sequence` orders equal scores by write, from a counter
// that only grows, so a changed clock cannot reorder ties.
const std::vector<Migration> kMigrations = {
    {
        "CREATE TABLE entries ("
        " board TEXT NOT NULL,"
        " user_id TEXT NOT NULL,"
        " score INTEGER NOT NULL,"
        " sequence INTEGER NOT NULL,"
        " PRIMARY KEY (board, user_id))",
        "CREATE INDEX entries_by_rank ON entries (board, score DESC, sequence)",
        "CREATE TABLE write_sequence (id INTEGER PRIMARY KEY CHECK (id = 1), last INTEGER NOT "
        "NULL)",
        "INSERT INTO write_sequence (id, last) VALUES (1, 0)",
    },
};

// Rank order is score DESC, sequence ASC. "Below" and "above" a position are each split into the
// rest of its tie and the strictly lower (or higher) scores, so both halves are index ranges.
constexpr std::string_view kTopSql =
    "SELECT user_id, score, sequence FROM entries WHERE board = ?1"
    " ORDER BY score DESC, sequence LIMIT ?2";
// The position itself is in neither half. For score 50 and sequence 7 the first half gives the 50s
// written after 7, the second the scores under 50. Each half has its own limit, as either one
// alone may have to fill the page, and the outer ORDER BY puts the ties first again.
constexpr std::string_view kBelowSql =
    "SELECT user_id, score, sequence FROM ("
    " SELECT * FROM (SELECT user_id, score, sequence FROM entries"
    "  WHERE board = ?1 AND score = ?2 AND sequence > ?3 ORDER BY sequence LIMIT ?4)"
    " UNION ALL"
    " SELECT * FROM (SELECT user_id, score, sequence FROM entries"
    "  WHERE board = ?1 AND score < ?2 ORDER BY score DESC, sequence LIMIT ?4))"
    " ORDER BY score DESC, sequence LIMIT ?4";
// Nearest first, so that a limit keeps the entries closest to the position.
constexpr std::string_view kAboveSql =
    "SELECT user_id, score, sequence FROM ("
    " SELECT * FROM (SELECT user_id, score, sequence FROM entries"
    "  WHERE board = ?1 AND score = ?2 AND sequence < ?3 ORDER BY sequence DESC LIMIT ?4)"
    " UNION ALL"
    " SELECT * FROM (SELECT user_id, score, sequence FROM entries"
    "  WHERE board = ?1 AND score > ?2 ORDER BY score, sequence DESC LIMIT ?4))"
    " ORDER BY score, sequence DESC LIMIT ?4";
constexpr std::string_view kCountAboveSql =
    "SELECT (SELECT COUNT(*) FROM entries WHERE board = ?1 AND score > ?2)"
    " + (SELECT COUNT(*) FROM entries WHERE board = ?1 AND score = ?2 AND sequence < ?3)";
constexpr std::string_view kFindUserSql =
    "SELECT user_id, score, sequence FROM entries WHERE board = ?1 AND user_id = ?2";
// Adds before it returns, so the first write into a new file gets 1 and 0 stays free to mean that
// no row came back.
constexpr std::string_view kNextSequenceSql =
    "UPDATE write_sequence SET last = last + 1 WHERE id = 1 RETURNING last";
constexpr std::string_view kWriteSequenceRowSql =
    "SELECT last, (SELECT coalesce(max(sequence), 0) FROM entries) FROM write_sequence"
    " WHERE id = 1";
// Long enough for a file of many thousands of entries on a slow card; the check is skipped past it.
constexpr std::chrono::milliseconds kCheckBound{2000};
// An updated row takes the new sequence along with the new score, so it ranks behind entries that
// reached that score earlier.
constexpr std::string_view kUpsertSql =
    "INSERT INTO entries (board, user_id, score, sequence) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (board, user_id) DO UPDATE SET score = excluded.score,"
    " sequence = excluded.sequence";

std::string Failure(std::string_view operation, std::string_view reason) {
    return "LeaderboardStore::" + std::string(operation) + ": " + std::string(reason);
}

PageResult PageError(std::string_view operation, std::string_view reason) {
    PageResult result;
    result.isError = true;
    result.errorMessage = Failure(operation, reason);
    return result;
}

WriteResult WriteError(std::string_view reason) {
    WriteResult result;
    result.isError = true;
    result.errorMessage = Failure("Write", reason);
    return result;
}

}  // namespace

// The order is open, check, prepare. The first step to fail fills openError_ and ends the set-up
// without an exception of its own; CheckReady later hands that text to the callers.
LeaderboardStore::LeaderboardStore(const std::filesystem::path& dataDir)
    : file_(dataDir / kFileName) {
    if (auto reason = database_.Open(file_, kMigrations); !reason.empty()) {
        openError_ = Failure("Open", file_.string() + ": " + reason);
        return;
    }
    // A damaged file would lose the writes made into it; it is refused whole instead.
    std::string damage = database_.QuickCheck(kCheckBound);
    if (damage.empty()) damage = CheckWriteSequence();
    if (!damage.empty()) {
        openError_ = Failure("Open", file_.string() + " is damaged (" + damage +
                                         "); it is left as it is and nothing is written into it");
        // An empty Database takes the place of the open one, so that IsOpen() turns false and
        // CheckReady refuses the reads and writes that follow.
        database_ = Database();
        return;
    }
    PrepareStatements();
}

// Equal values pass: with last 5 and a highest entry of 5, the next write gets 6. With last 4 it
// would get 5 a second time, and two tied entries with one sequence would have no fixed order, so
// a page break between them could lose one.
std::string LeaderboardStore::CheckWriteSequence() const {
    Statement sequence = database_.Prepare(kWriteSequenceRowSql);
    if (!sequence.Step()) {
        return sequence.ErrorText().empty() ? "the write sequence is missing"
                                            : sequence.ErrorText();
    }
    if (sequence.ColumnInt(0) < sequence.ColumnInt(1))
        return "the write sequence is behind its entries";
    return {};
}

// The statements are prepared once and shared by the calls, so each use has to bind its values,
// step and reset. One that cannot be prepared makes the whole store unavailable at once, not at
// some later call.
void LeaderboardStore::PrepareStatements() {
    top_ = database_.Prepare(kTopSql);
    below_ = database_.Prepare(kBelowSql);
    above_ = database_.Prepare(kAboveSql);
    countAbove_ = database_.Prepare(kCountAboveSql);
    findUser_ = database_.Prepare(kFindUserSql);
    nextSequence_ = database_.Prepare(kNextSequenceSql);
    upsert_ = database_.Prepare(kUpsertSql);
    for (const Statement* statement :
         {&top_, &below_, &above_, &countAbove_, &findUser_, &nextSequence_, &upsert_}) {
        if (!statement->IsValid()) {
            openError_ = Failure("Open", file_.string() + ": " + statement->ErrorText());
            database_ = Database();
            return;
        }
    }
}

// ReadTop, ReadBelow, ReadAroundUser and Write run this before they use a statement. Only the
// lower bound of `limit` is tested, as the reads cut it to kMaxPageSize themselves; Write has no
// limit and passes 1.
std::string LeaderboardStore::CheckReady(std::string_view board, std::int32_t limit) const {
    if (!database_.IsOpen()) {
        return "leaderboards unavailable (" + openError_ + ")";
    }
    if (board.empty()) return "board name is empty";
    if (limit < 1) return "limit " + std::to_string(limit) + " is not positive";
    return {};
}

// The SQL must select user_id, score and sequence in this order. `error` is set only on failure,
// so it must come in empty, and callers test it before they use the rows: a read that fails part
// way returns the rows it had so far.
std::vector<LeaderboardStore::StoredEntry> LeaderboardStore::Fetch(Statement& statement,
                                                                   std::string& error) {
    std::vector<StoredEntry> rows;
    while (statement.Step()) {
        rows.push_back({statement.ColumnText(0), statement.ColumnInt(1), statement.ColumnInt(2)});
    }
    if (statement.HasFailed()) error = statement.ErrorText();
    statement.Reset();
    return rows;
}

// The primary key (board, user_id) allows one row at most. An empty result means either no entry
// or a failed read, and only `error` tells the two apart.
std::optional<LeaderboardStore::StoredEntry> LeaderboardStore::FindUser(std::string_view board,
                                                                        std::string_view userId,
                                                                        std::string& error) {
    findUser_.Bind(1, board);
    findUser_.Bind(2, userId);
    auto rows = Fetch(findUser_, error);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Counts the entries ranked ahead of a position, so callers add 1 to get a rank. With scores 90,
// 70 (sequence 2) and 70 (sequence 5), the last has one higher score and one earlier tie ahead:
// the count is 2 and the rank 3. A failure returns 0 with `error` set.
std::int64_t LeaderboardStore::CountAbove(std::string_view board, std::int64_t score,
                                          std::int64_t sequence, std::string& error) {
    countAbove_.Bind(1, board);
    countAbove_.Bind(2, score);
    countAbove_.Bind(3, sequence);
    std::int64_t count = 0;
    if (countAbove_.Step()) {
        count = countAbove_.ColumnInt(0);
    } else {
        error = countAbove_.HasFailed() ? countAbove_.ErrorText() : "rank count returned no row";
    }
    countAbove_.Reset();
    return count;
}

// Expects rows in rank order, with `firstRank` belonging to the first. With limit 10 and 11 rows,
// the eleventh only sets hasNextPage and is dropped; the cursor comes from the tenth, so the
// eleventh opens the next page.
PageResult LeaderboardStore::BuildPage(std::vector<StoredEntry> rows, std::int32_t limit,
                                       std::int64_t firstRank, std::string_view board) const {
    PageResult result;
    result.hasNextPage = rows.size() > static_cast<std::size_t>(limit);
    if (result.hasNextPage) rows.resize(limit);
    auto rank = firstRank;
    for (auto& row : rows) {
        result.entries.push_back(
            {static_cast<std::int32_t>(rank++), row.score, std::move(row.userId)});
    }
    // The loop above has moved the user IDs out of the rows; the cursor needs only the score and
    // sequence, which are still there.
    if (result.hasNextPage) {
        result.nextPage = {std::string(board), rows.back().score, rows.back().sequence, limit};
    }
    return result;
}

// One statement sees one state of the file and the first rank is 1 by definition, so this read
// needs neither a transaction nor a rank count.
PageResult LeaderboardStore::ReadTop(std::string_view board, std::int32_t limit) {
    if (auto reason = CheckReady(board, limit); !reason.empty()) {
        return PageError("ReadTop", reason);
    }
    limit = std::min(limit, kMaxPageSize);
    std::string error;
    top_.Bind(1, board);
    // One row past the limit tells whether another page exists.
    top_.Bind(2, static_cast<std::int64_t>(limit) + 1);
    auto rows = Fetch(top_, error);
    if (!error.empty()) return PageError("ReadTop", error);
    return BuildPage(std::move(rows), limit, 1, board);
}

PageResult LeaderboardStore::ReadNextPage(const PageCursor& cursor) {
    return ReadBelow("ReadNextPage", cursor);
}

// The cursor is a position, not an offset: new entries above it do not shift the rows of this
// page, only their ranks, which are counted afresh. `operation` is the public method's name for
// error texts.
PageResult LeaderboardStore::ReadBelow(std::string_view operation, const PageCursor& cursor) {
    if (auto reason = CheckReady(cursor.board, cursor.limit); !reason.empty()) {
        return PageError(operation, reason);
    }
    const auto limit = std::min(cursor.limit, kMaxPageSize);
    // The page and the rank of its first entry must come from the same snapshot.
    Transaction transaction(database_, Transaction::Kind::Read);
    if (!transaction.BeginError().empty()) return PageError(operation, transaction.BeginError());
    std::string error;
    below_.Bind(1, cursor.board);
    below_.Bind(2, cursor.score);
    below_.Bind(3, cursor.sequence);
    below_.Bind(4, static_cast<std::int64_t>(limit) + 1);
    auto rows = Fetch(below_, error);
    if (!error.empty()) return PageError(operation, error);
    std::int64_t firstRank = 1;
    if (!rows.empty()) {
        firstRank = 1 + CountAbove(cursor.board, rows.front().score, rows.front().sequence, error);
        if (!error.empty()) return PageError(operation, error);
    }
    if (auto reason = transaction.Commit(); !reason.empty()) return PageError(operation, reason);
    return BuildPage(std::move(rows), limit, firstRank, cursor.board);
}

// The user's rank and the rows on both sides come from separate statements; the read transaction
// keeps a write from landing between them. The limit is cut here, so the inner method works with 1
// to kMaxPageSize.
PageResult LeaderboardStore::ReadAroundUser(std::string_view board, std::string_view userId,
                                            std::int32_t limit) {
    if (auto reason = CheckReady(board, limit); !reason.empty()) {
        return PageError("ReadAroundUser", reason);
    }
    Transaction transaction(database_, Transaction::Kind::Read);
    if (!transaction.BeginError().empty()) {
        return PageError("ReadAroundUser", transaction.BeginError());
    }
    auto result = ReadAroundUserInTransaction(board, userId, std::min(limit, kMaxPageSize));
    if (result.isError) return result;
    if (auto reason = transaction.Commit(); !reason.empty()) {
        return PageError("ReadAroundUser", reason);
    }
    return result;
}

PageResult LeaderboardStore::ReadAroundUserInTransaction(std::string_view board,
                                                         std::string_view userId,
                                                         std::int32_t limit) {
    std::string error;
    auto user = FindUser(board, userId, error);
    if (!error.empty()) return PageError("ReadAroundUser", error);
    if (!user) return {};
    const auto userRank = 1 + CountAbove(board, user->score, user->sequence, error);
    if (!error.empty()) return PageError("ReadAroundUser", error);

    // The user's own row takes one place. With limit 1 nothing is asked for above and one row
    // below, which is enough to tell whether another page exists.
    const auto others = static_cast<std::int64_t>(limit) - 1;
    above_.Bind(1, board);
    above_.Bind(2, user->score);
    above_.Bind(3, user->sequence);
    above_.Bind(4, others);
    auto above = Fetch(above_, error);
    if (!error.empty()) return PageError("ReadAroundUser", error);
    below_.Bind(1, board);
    below_.Bind(2, user->score);
    below_.Bind(3, user->sequence);
    below_.Bind(4, others + 1);
    auto below = Fetch(below_, error);
    if (!error.empty()) return PageError("ReadAroundUser", error);

    // Half the page above the user; room left at one end of the board goes to the other side.
    const auto wantedAbove = others / 2;
    // With limit 11, others is 10 and wantedAbove 5. Ten or more rows below leave 5 for above;
    // only 3 below raise that to 7. If just 2 exist above, those 2 are taken and the page fills up
    // from below.
    const auto belowAvailable = std::min<std::int64_t>(below.size(), others);
    const auto takeAbove =
        std::min<std::int64_t>(above.size(), std::max(wantedAbove, others - belowAvailable));
    // `above` is nearest first, so walking it backwards gives rank order. With 10 rows found and 7
    // to take, starting 3 in from the far end leaves out the 3 farthest from the user.
    std::vector<StoredEntry> rows(
        std::make_move_iterator(above.rbegin() + (above.size() - takeAbove)),
        std::make_move_iterator(above.rend()));
    rows.push_back(std::move(*user));
    rows.insert(rows.end(), std::make_move_iterator(below.begin()),
                std::make_move_iterator(below.end()));
    // BuildPage trims to the limit; the extra row below tells whether another page exists.
    return BuildPage(std::move(rows), limit, userRank - takeAbove, board);
}

// The look-up, the new sequence and the upsert share one write transaction, so no other writer can
// change the entry between the comparison and the update, and counter and entry are committed
// together. A score that does not beat the stored one is no error: `updated` just stays false.
WriteResult LeaderboardStore::Write(std::string_view board, std::string_view userId,
                                    std::int64_t score, bool forceUpdate) {
    if (auto reason = CheckReady(board, 1); !reason.empty()) return WriteError(reason);
    if (userId.empty()) return WriteError("user ID is empty");
    Transaction transaction(database_, Transaction::Kind::Write);
    if (!transaction.BeginError().empty()) return WriteError(transaction.BeginError());
    auto result = WriteInTransaction(board, userId, score, forceUpdate);
    if (result.isError) return result;
    if (auto reason = transaction.Commit(); !reason.empty()) return WriteError(reason);
    return result;
}

WriteResult LeaderboardStore::WriteInTransaction(std::string_view board, std::string_view userId,
                                                 std::int64_t score, bool forceUpdate) {
    std::string error;
    const auto existing = FindUser(board, userId, error);
    if (!error.empty()) return WriteError(error);
    // An equal score keeps the older entry, and with it the better place among the tie.
    if (existing && !forceUpdate && score <= existing->score) return {};

    // Stays 0 when the counter's row is missing, which is then reported as an error. The column is
    // read before Run, while the statement still stands on the returned row.
    std::int64_t sequence = 0;
    if (nextSequence_.Step()) sequence = nextSequence_.ColumnInt(0);
    const bool sequenceFailed = !nextSequence_.Run() || sequence == 0;
    error = nextSequence_.ErrorText();
    nextSequence_.Reset();
    if (sequenceFailed) return WriteError(error.empty() ? "write sequence missing" : error);

    upsert_.Bind(1, board);
    upsert_.Bind(2, userId);
    upsert_.Bind(3, score);
    upsert_.Bind(4, sequence);
    const bool written = upsert_.Run();
    error = upsert_.ErrorText();
    upsert_.Reset();
    if (!written) return WriteError(error);
    WriteResult result;
    result.updated = true;
    return result;
}

}  // namespace salvo::store
