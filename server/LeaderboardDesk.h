// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "RedisClient.h"
#include "Stores.h"
#include "platform/net/protocol/Messages.h"

namespace salvo::server {

// Why a leaderboard write of `score` to `board` cannot come from a game, or nothing when it can.
[[nodiscard]] std::optional<std::string> ScoreProblem(const std::string& board, std::int64_t score);

// Serves the leaderboard messages from the stores in the data dir, or from a fleet's Redis.
// Reads are open to everyone; a write needs the session's identity to have been verified at
// hello. It runs on the leaderboard worker's thread.
class LeaderboardDesk {
public:
    explicit LeaderboardDesk(const std::filesystem::path& dataDir,
                             const std::optional<RedisAddress>& redis = std::nullopt);

    // The open errors of the stores, empty when both are usable.
    std::string OpenError() const;

    // Binds the name to the key on first sight; later accepts only that key.
    [[nodiscard]] store::IdentityResult VerifyIdentity(const std::string& userName,
                                                       const net::Bytes& key);
    // Moves a name bound to an older client's secret to the key (store::IdentityStore).
    [[nodiscard]] store::IdentityResult MoveIdentity(const std::string& userName,
                                                     const net::Bytes& key,
                                                     const net::Bytes& transcript,
                                                     const net::Bytes& proof);

    // The answer to one leaderboard request. `userName` is the name the hello gave (reads
    // centred on the user use it), `verifiedUser` the name whose key matched (writes need it).
    net::LeaderboardAnswer Handle(const net::ClientMessage& request,
                                  const std::optional<std::string>& userName,
                                  const std::optional<std::string>& verifiedUser);

    // The cursor a client hands back for the next page, and its reading; nullopt when it is
    // not one this server made.
    static std::string EncodeCursor(const store::PageCursor& cursor);
    static std::optional<store::PageCursor> DecodeCursor(const std::string& text);

private:
    net::LeaderboardAnswer FromPage(std::uint32_t requestId, const store::PageResult& page) const;
    net::LeaderboardAnswer Failure(std::uint32_t requestId, const std::string& error) const;

    std::unique_ptr<IdentityBackend> identities_;
    std::unique_ptr<LeaderboardBackend> leaderboards_;
};

}  // namespace salvo::server
