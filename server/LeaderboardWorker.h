// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "LeaderboardDesk.h"
#include "Room.h"
#include "platform/net/protocol/Messages.h"

namespace salvo::server {

// The leaderboard and identity stores on a thread of their own, so that a commit with full sync
// never holds up the network loop. Jobs run in the order they were submitted: a write after a
// hello sees the outcome of that hello's identity check.
class LeaderboardWorker {
public:
    struct Answer {
        SessionId session = 0;
        net::LeaderboardAnswer answer;
    };
    struct IdentityAnswer {
        SessionId session = 0;
        store::IdentityResult result;
    };

    // A fleet's stores are in Redis; else they are the SQLite files of the data dir.
    explicit LeaderboardWorker(const std::filesystem::path& dataDir,
                               const std::optional<RedisAddress>& redis = std::nullopt);
    ~LeaderboardWorker();
    LeaderboardWorker(const LeaderboardWorker&) = delete;
    LeaderboardWorker& operator=(const LeaderboardWorker&) = delete;

    // The stores' open errors, empty when both are usable; the thread runs only then.
    [[nodiscard]] std::string OpenError() const { return openError_; }

    // Checks the hello's identity, whose signature the caller has verified; later writes of the
    // session need it to have matched. The outcome comes back as an IdentityAnswer.
    void Verify(SessionId session, std::string peer, std::string userName, net::Bytes key);
    // Moves a name of an older client to the key, with the proof of its secret.
    void Move(SessionId session, std::string peer, std::string userName, net::Bytes key,
              net::Bytes transcript, net::Bytes proof);
    void Request(SessionId session, net::ClientMessage request,
                 std::optional<std::string> userName);
    // The session has ended; its identity is forgotten.
    void Forget(SessionId session);

    // Jobs not yet done.
    [[nodiscard]] std::size_t Pending() const;
    std::vector<Answer> TakeAnswers();
    std::vector<IdentityAnswer> TakeIdentityAnswers();
    // Waits until every job submitted so far is done (shutdown, tests).
    void Drain();

private:
    struct VerifyJob {
        SessionId session;
        std::string peer;
        std::string userName;
        net::Bytes key;
        // Set for a move from an older client's secret.
        std::optional<std::pair<net::Bytes, net::Bytes>> transcriptAndProof;
    };
    struct RequestJob {
        SessionId session;
        net::ClientMessage request;
        std::optional<std::string> userName;
    };
    struct ForgetJob {
        SessionId session;
    };
    using Job = std::variant<VerifyJob, RequestJob, ForgetJob>;

    void Submit(Job job);
    void Work();
    void Do(Job& job);

    std::unique_ptr<LeaderboardDesk> desk_;
    std::string openError_;
    // Read and written on the worker thread only.
    std::unordered_map<SessionId, std::string> verified_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::size_t working_ = 0;
    std::vector<Answer> answers_;
    std::vector<IdentityAnswer> identityAnswers_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace salvo::server
