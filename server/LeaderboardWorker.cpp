// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "LeaderboardWorker.h"

#include <spdlog/spdlog.h>

#include "platform/net/protocol/TextSafety.h"

namespace salvo::server {

// Runs identity checks and leaderboard requests one at a time on a single thread, so that callers
// only queue work and collect the results later. Submit appends a job, Work takes it off the queue
// and Do runs it against the desk, leaving the result in one of two answer lists until the owner
// takes it. The mutex guards the queue, the count of running jobs, the stop flag and both lists,
// while the names of verified sessions belong to the worker thread and need no lock. The thread
// starts only when the stores opened, so OpenError needs a look before jobs are queued.
LeaderboardWorker::LeaderboardWorker(const std::filesystem::path& dataDir,
                                     const std::optional<RedisAddress>& redis)
    : desk_(std::make_unique<LeaderboardDesk>(dataDir, redis)), openError_(desk_->OpenError()) {
    if (openError_.empty()) thread_ = std::thread([this] { Work(); });
}

LeaderboardWorker::~LeaderboardWorker() {
    {
        // Set under the lock: otherwise the worker could test the flag, miss the change and go to
        // sleep just after the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // There is no thread to join when the stores failed to open.
    if (thread_.joinable()) thread_.join();
}

void LeaderboardWorker::Verify(SessionId session, std::string peer, std::string userName,
                               net::Bytes key) {
    Submit(VerifyJob{session, std::move(peer), std::move(userName), std::move(key), std::nullopt});
}

void LeaderboardWorker::Move(SessionId session, std::string peer, std::string userName,
                             net::Bytes key, net::Bytes transcript, net::Bytes proof) {
    Submit(VerifyJob{session, std::move(peer), std::move(userName), std::move(key),
                     std::make_pair(std::move(transcript), std::move(proof))});
}

void LeaderboardWorker::Request(SessionId session, net::ClientMessage request,
                                std::optional<std::string> userName) {
    Submit(RequestJob{session, std::move(request), std::move(userName)});
}

void LeaderboardWorker::Forget(SessionId session) { Submit(ForgetJob{session}); }

void LeaderboardWorker::Submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::size_t LeaderboardWorker::Pending() const {
    std::lock_guard lock(mutex_);
    // A running job has left the queue, so it is counted apart: two queued and one running make 3.
    return jobs_.size() + working_;
}

std::vector<LeaderboardWorker::Answer> LeaderboardWorker::TakeAnswers() {
    std::lock_guard lock(mutex_);
    return std::exchange(answers_, {});
}

std::vector<LeaderboardWorker::IdentityAnswer> LeaderboardWorker::TakeIdentityAnswers() {
    std::lock_guard lock(mutex_);
    return std::exchange(identityAnswers_, {});
}

void LeaderboardWorker::Drain() {
    std::unique_lock lock(mutex_);
    // Without a thread nothing empties the queue, and this wait would never end.
    idle_.wait(lock, [this] { return !thread_.joinable() || (jobs_.empty() && working_ == 0); });
}

void LeaderboardWorker::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Jobs still queued at shutdown are done: a write that was accepted is kept.
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++working_;
        // The desk works without the lock, so callers can submit and take answers during a slow
        // commit.
        lock.unlock();
        Do(job);
        lock.lock();
        --working_;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void LeaderboardWorker::Do(Job& job) {
    if (auto* verify = std::get_if<VerifyJob>(&job)) {
        auto result = verify->transcriptAndProof
                          ? desk_->MoveIdentity(verify->userName, verify->key,
                                                verify->transcriptAndProof->first,
                                                verify->transcriptAndProof->second)
                          : desk_->VerifyIdentity(verify->userName, verify->key);
        if (result.IsAllowed()) verified_[verify->session] = verify->userName;
        const char* outcome = result.IsAllowed()                               ? "verified"
                              : result.outcome == store::IdentityCheck::Legacy ? "bound to a secret"
                                                                               : "refused";
        spdlog::info("{} identity '{}' {}{}", verify->peer, net::EscapeForLog(verify->userName),
                     outcome, verify->transcriptAndProof ? " (moving from a secret)" : "");
        std::lock_guard lock(mutex_);
        identityAnswers_.push_back(IdentityAnswer{verify->session, std::move(result)});
        return;
    }
    if (auto* forget = std::get_if<ForgetJob>(&job)) {
        // Forgetting goes through the queue as well, so requests the session made earlier still
        // find its name.
        verified_.erase(forget->session);
        return;
    }
    auto& request = std::get<RequestJob>(job);
    std::optional<std::string> verifiedUser;
    // A session with no verified name goes on with nullopt, and the desk decides what that allows.
    if (auto it = verified_.find(request.session); it != verified_.end()) verifiedUser = it->second;
    Answer answer{request.session, desk_->Handle(request.request, request.userName, verifiedUser)};
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

}  // namespace salvo::server
