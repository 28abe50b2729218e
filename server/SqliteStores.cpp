// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "Stores.h"
#include "platform/services/store/LeaderboardStore.h"

namespace salvo::server {
namespace {

// Puts the SQLite leaderboard and identity stores behind the backend interfaces, so callers need
// not know which storage they use. Each class owns one store and hands arguments and results
// through unchanged, adding no checks, locks or caching of its own. The classes are private to
// this source; the two functions at the end make them and return only the interface.
class SqliteLeaderboardBackend final : public LeaderboardBackend {
public:
    // A constructor has no result to report a failed opening with, so the store keeps the reason
    // and OpenError() passes it on.
    explicit SqliteLeaderboardBackend(const std::filesystem::path& dataDir) : store_(dataDir) {}
    std::string OpenError() const override { return store_.OpenError(); }
    store::PageResult ReadTop(std::string_view board, std::int32_t limit) override {
        return store_.ReadTop(board, limit);
    }
    store::PageResult ReadAroundUser(std::string_view board, std::string_view userId,
                                     std::int32_t limit) override {
        return store_.ReadAroundUser(board, userId, limit);
    }
    store::PageResult ReadNextPage(const store::PageCursor& cursor) override {
        return store_.ReadNextPage(cursor);
    }
    store::WriteResult Write(std::string_view board, std::string_view userId, std::int64_t score,
                             bool forceUpdate) override {
        return store_.Write(board, userId, score, forceUpdate);
    }

private:
    store::LeaderboardStore store_;
};

// Follows the same pattern with a store object of its own, sharing nothing in memory with the
// leaderboard backend. The views and spans passed in are only forwarded, never kept here.
class SqliteIdentityBackend final : public IdentityBackend {
public:
    explicit SqliteIdentityBackend(const std::filesystem::path& dataDir) : store_(dataDir) {}
    std::string OpenError() const override { return store_.OpenError(); }
    store::IdentityResult Check(std::string_view name, std::span<const std::uint8_t> key) override {
        return store_.Check(name, key);
    }
    store::IdentityResult MoveToKey(std::string_view name, std::span<const std::uint8_t> key,
                                    std::span<const std::uint8_t> transcript,
                                    std::span<const std::uint8_t> proof) override {
        return store_.MoveToKey(name, key, transcript, proof);
    }

private:
    store::IdentityStore store_;
};

}  // namespace

// The pointer is never null, even if the store could not be opened, so a caller learns of that
// from OpenError().
std::unique_ptr<LeaderboardBackend> SqliteLeaderboards(const std::filesystem::path& dataDir) {
    return std::make_unique<SqliteLeaderboardBackend>(dataDir);
}

std::unique_ptr<IdentityBackend> SqliteIdentities(const std::filesystem::path& dataDir) {
    return std::make_unique<SqliteIdentityBackend>(dataDir);
}

}  // namespace salvo::server
