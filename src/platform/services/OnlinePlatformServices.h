// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/protocol/Messages.h"
#include "platform/services/PlatformServices.h"

namespace salvo {

class Scene;

// Where the online services reach salvo-server, and who they speak for there.
struct OnlineServicesSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 7777;
    // The configured player name; empty falls back to the operating system's login name.
    std::string userName;
    // Without a key the boards can be read but not written.
    net::ClientCredentials credentials;
    // How long a request may wait for the connection and its answer together.
    std::chrono::milliseconds requestTimeout{10000};
};

// The platform services against the shared leaderboards of salvo-server, over a session of
// their own whose hello carries the user name, signed with the player's key. Requests made before
// the session is up wait for it; every request ends in one completion (or, for a write, one log
// line on failure) within the request time-out, whatever the network does.
class OnlinePlatformServices : public PlatformServices {
public:
    OnlinePlatformServices(Scene& scene, OnlineServicesSettings settings);
    ~OnlinePlatformServices() override;
    OnlinePlatformServices(const OnlinePlatformServices&) = delete;
    OnlinePlatformServices& operator=(const OnlinePlatformServices&) = delete;

    // Starts connecting, so the first leaderboard read does not pay for the handshake.
    void InitializeAsync(std::optional<std::string> applicationId) override;
    void GetLoggedInUser(PlatformCallback<PlatformUser> done) override;
    // The protocol caps a page below what the game may ask for; such reads come back in pages
    // of the protocol's size, continued through the next-page cursor.
    void GetLeaderboardEntries(const std::string& board, int limit, LeaderboardFilter filter,
                               LeaderboardStart start,
                               PlatformCallback<LeaderboardPage> done) override;
    void GetNextLeaderboardEntries(const LeaderboardPage& previous,
                                   PlatformCallback<LeaderboardPage> done) override;
    // Refuses only what cannot be sent (no identity); the server's later refusal is one log line.
    [[nodiscard]] std::optional<std::string> WriteLeaderboardEntry(
        const std::string& board, int64_t score, const std::vector<uint8_t>& extraData,
        bool forceUpdate) override;
    [[nodiscard]] std::vector<std::string> FinishWrites(std::chrono::milliseconds bound) override;

    [[nodiscard]] bool Initialized() const { return initialized_; }
    [[nodiscard]] const std::string& UserName() const { return userName_; }
    void SetUserName(const std::string& name) override;
    // Requests issued and not yet completed, failed or timed out.
    [[nodiscard]] std::size_t PendingRequests() const { return requests_.size(); }

private:
    using Clock = std::chrono::steady_clock;

    struct Request {
        net::ClientMessage message;
        // The operation named in error texts, and the board the page belongs to.
        std::string operation;
        std::string board;
        // Empty for writes: their outcome is only logged.
        PlatformCallback<LeaderboardPage> done;
        Clock::time_point deadline;
        bool sent = false;
    };

    void Issue(Request request);
    [[nodiscard]] std::size_t PendingWrites() const;
    void WaitForWrites(Clock::time_point deadline);
    void Pump();
    void Connect();
    void SendWaiting();
    void OnAnswer(const net::LeaderboardAnswer& answer);
    void OnSessionEnded(const std::string& reason);
    void ExpireRequests();
    void Complete(Request request, PlatformMessage<LeaderboardPage> message);
    void Fail(Request request, const std::string& reason);
    [[nodiscard]] std::string ServerName() const;

    Scene& scene_;
    OnlineServicesSettings settings_;
    std::string userName_;
    // Why the hello carries no identity; empty when it does.
    std::string identityProblem_;
    std::unique_ptr<net::NetClient> client_;
    Clock::time_point connectDeadline_;
    // Set while the session is being dropped on purpose, so its end is not reported as a fault.
    bool abandoning_ = false;
    bool initialized_ = false;
    std::uint32_t nextRequestId_ = 1;
    // By request id, which is also the order of issue.
    std::map<std::uint32_t, Request> requests_;
    // Writes the server refused or never answered, for the end of the run.
    std::vector<std::string> failedWrites_;
    // The pump hook and posted work; last, so they go before anything they use.
    Subscription subscription_;
};

}  // namespace salvo
