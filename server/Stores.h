// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/services/store/IdentityStore.h"
#include "platform/services/store/LeaderboardPage.h"

namespace salvo::server {

struct RedisAddress;

// Where the leaderboards live: one server's SQLite file, or a fleet's Redis. Both rank alike
// (highest score first, on equal scores who wrote first) and page alike.
class LeaderboardBackend {
public:
    virtual ~LeaderboardBackend() = default;
    // Empty when the store can be used.
    [[nodiscard]] virtual std::string OpenError() const = 0;
    [[nodiscard]] virtual store::PageResult ReadTop(std::string_view board, std::int32_t limit) = 0;
    [[nodiscard]] virtual store::PageResult ReadAroundUser(std::string_view board,
                                                           std::string_view userId,
                                                           std::int32_t limit) = 0;
    [[nodiscard]] virtual store::PageResult ReadNextPage(const store::PageCursor& cursor) = 0;
    [[nodiscard]] virtual store::WriteResult Write(std::string_view board, std::string_view userId,
                                                   std::int64_t score, bool forceUpdate) = 0;
};

// Which key owns which user name (store::IdentityStore's rules).
class IdentityBackend {
public:
    virtual ~IdentityBackend() = default;
    [[nodiscard]] virtual std::string OpenError() const = 0;
    [[nodiscard]] virtual store::IdentityResult Check(std::string_view name,
                                                      std::span<const std::uint8_t> key) = 0;
    [[nodiscard]] virtual store::IdentityResult MoveToKey(std::string_view name,
                                                          std::span<const std::uint8_t> key,
                                                          std::span<const std::uint8_t> transcript,
                                                          std::span<const std::uint8_t> proof) = 0;
};

std::unique_ptr<LeaderboardBackend> SqliteLeaderboards(const std::filesystem::path& dataDir);
std::unique_ptr<IdentityBackend> SqliteIdentities(const std::filesystem::path& dataDir);
std::unique_ptr<LeaderboardBackend> RedisLeaderboards(const RedisAddress& address);
std::unique_ptr<IdentityBackend> RedisIdentities(const RedisAddress& address);

}  // namespace salvo::server
