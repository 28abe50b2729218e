// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/store/Database.h"
#include "platform/services/store/LeaderboardPage.h"
#include "platform/services/store/Statement.h"

namespace salvo::store {

// Leaderboards in one SQLite file: per board and user the best score, ranked highest first and,
// on equal scores, by who wrote first. Synchronous; use it from one thread at a time.
class LeaderboardStore {
public:
    static constexpr std::string_view kFileName = "leaderboards.sqlite";
    // Larger requests are cut to this size; a page is built in memory.
    static constexpr std::int32_t kMaxPageSize = 1000;

    // Opens or creates <dataDir>/leaderboards.sqlite. A failure is kept in OpenError() and
    // every operation then returns it as an error result.
    explicit LeaderboardStore(const std::filesystem::path& dataDir);

    [[nodiscard]] bool IsOpen() const { return database_.IsOpen(); }
    // "LeaderboardStore::Open: ..." when the file could not be opened, else "".
    [[nodiscard]] const std::string& OpenError() const { return openError_; }
    [[nodiscard]] const std::filesystem::path& File() const { return file_; }

    // The first `limit` entries of the board.
    [[nodiscard]] PageResult ReadTop(std::string_view board, std::int32_t limit);
    // Up to `limit` entries with the user's own in the middle (shifted at either end of the
    // board); an empty page when the user has no entry.
    [[nodiscard]] PageResult ReadAroundUser(std::string_view board, std::string_view userId,
                                            std::int32_t limit);
    // The entries below the last one of the page that returned `cursor`.
    [[nodiscard]] PageResult ReadNextPage(const PageCursor& cursor);
    // Keeps the user's best score on the board; forceUpdate replaces the entry whatever it held.
    [[nodiscard]] WriteResult Write(std::string_view board, std::string_view userId,
                                    std::int64_t score, bool forceUpdate);

private:
    struct StoredEntry {
        std::string userId;
        std::int64_t score = 0;
        std::int64_t sequence = 0;
    };

    void PrepareStatements();
    // "" when the write sequence row is there and ahead of every entry, else what is wrong.
    [[nodiscard]] std::string CheckWriteSequence() const;
    [[nodiscard]] std::string CheckReady(std::string_view board, std::int32_t limit) const;
    [[nodiscard]] std::optional<StoredEntry> FindUser(std::string_view board,
                                                      std::string_view userId, std::string& error);
    [[nodiscard]] std::int64_t CountAbove(std::string_view board, std::int64_t score,
                                          std::int64_t sequence, std::string& error);
    [[nodiscard]] std::vector<StoredEntry> Fetch(Statement& statement, std::string& error);
    [[nodiscard]] PageResult ReadBelow(std::string_view operation, const PageCursor& cursor);
    [[nodiscard]] PageResult BuildPage(std::vector<StoredEntry> rows, std::int32_t limit,
                                       std::int64_t firstRank, std::string_view board) const;
    [[nodiscard]] PageResult ReadAroundUserInTransaction(std::string_view board,
                                                         std::string_view userId,
                                                         std::int32_t limit);
    [[nodiscard]] WriteResult WriteInTransaction(std::string_view board, std::string_view userId,
                                                 std::int64_t score, bool forceUpdate);

    std::filesystem::path file_;
    std::string openError_;
    // Declared first so that it is closed after the statements below are finalised.
    Database database_;
    Statement top_;
    Statement below_;
    Statement above_;
    Statement countAbove_;
    Statement findUser_;
    Statement nextSequence_;
    Statement upsert_;
};

}  // namespace salvo::store
