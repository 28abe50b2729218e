// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/LeaderboardWorker.h"

#include <utility>

#include "platform/services/store/LeaderboardStore.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/WebBindings.h"
#endif

namespace salvo::store {

namespace {

// Runs leaderboard reads and writes away from the caller and hands their answers back as tasks
// through `post_`. A public request wraps itself in a job plus a ready-made refusal; Enqueue takes
// one of the two. On native builds jobs pass through `queue_` to Run, which owns the store on its
// own thread, with `mutex_` guarding the queue and `stopping_`. On the web Enqueue runs the job on
// the spot. In both builds Shutdown turns later requests into refusals.
constexpr const char* kShutDown = "LeaderboardWorker::Request: the leaderboard worker has stopped";

}  // namespace

#ifdef __EMSCRIPTEN__

// A page has no threads: the store answers each request as it comes, its completion still
// going through `post`, and what was written goes on to the browser's storage.
LeaderboardWorker::LeaderboardWorker(std::filesystem::path dataDir, PostFunction post,
                                     ErrorLine openFailed)
    : post_(std::move(post)), store_(std::make_unique<LeaderboardStore>(dataDir)) {
    // `post_` is already used here, before the constructor returns, so the owner's queue must be
    // ready by then. The store is kept even when it did not open, and later jobs still run against
    // it.
    if (!store_->IsOpen() && openFailed) {
        post_([openFailed = std::move(openFailed), reason = store_->OpenError()] {
            openFailed(reason);
        });
    }
}

LeaderboardWorker::~LeaderboardWorker() = default;

void LeaderboardWorker::Shutdown() { stopping_ = true; }

// The job runs inside the caller's own call, so there is no queue to drain and no lock to take.
void LeaderboardWorker::Enqueue(Job job, Task rejected) {
    if (stopping_) {
        if (rejected) post_(std::move(rejected));
        return;
    }
    if (Task completion = job(*store_)) post_(std::move(completion));
    // Runs after each accepted job, reads included, and after the completion has been posted.
    salvo_web_persist();
}

#else

LeaderboardWorker::LeaderboardWorker(std::filesystem::path dataDir, PostFunction post,
                                     ErrorLine openFailed)
    : post_(std::move(post)) {
    // Started in the body, once the members Run uses have been constructed.
    thread_ = std::thread(&LeaderboardWorker::Run, this, std::move(dataDir), std::move(openFailed));
}

// Shutdown has to join first: destroying a std::thread that is still joinable ends the program.
LeaderboardWorker::~LeaderboardWorker() { Shutdown(); }

// Can be called again, as the destructor does, because a joined thread is no longer joinable. It
// must not be called on the worker thread, which would then wait for itself.
void LeaderboardWorker::Shutdown() {
    {
        // Setting the flag under the lock keeps it from slipping in between Run's test of the
        // condition and its sleep, where the wake-up would be lost and the join would hang.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void LeaderboardWorker::Enqueue(Job job, Task rejected) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(std::move(job));
            wake_.notify_one();
            return;
        }
    }
    // Posted after the lock is released, so `post_` is not called with `mutex_` held.
    if (rejected) post_(std::move(rejected));
}

void LeaderboardWorker::Run(std::filesystem::path dataDir, ErrorLine openFailed) {
    // Local to Run, so the store is opened, used and closed on this one thread.
    LeaderboardStore store(dataDir);
    if (!store.IsOpen() && openFailed) {
        // The reason is captured now because the task may run after the store has gone.
        post_([openFailed = std::move(openFailed), reason = store.OpenError()] {
            openFailed(reason);
        });
    }
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // An empty queue here means `stopping_` woke the thread. With three jobs queued at
            // Shutdown, the loop runs all three before it returns.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // The job runs outside the lock, so callers can go on queueing during slow store work.
        if (Task completion = job(store)) post_(std::move(completion));
    }
}

#endif

namespace {

// Binds the answer to its completion, so the task owns both and can run after the job is gone.
// With no `done` the task is null, which the callers test before posting.
LeaderboardWorker::Task Deliver(LeaderboardWorker::PageCompletion done, PageResult result) {
    if (!done) return nullptr;
    return [done = std::move(done), result = std::move(result)] { done(result); };
}

LeaderboardWorker::Task Deliver(LeaderboardWorker::WriteCompletion done, WriteResult result) {
    if (!done) return nullptr;
    return [done = std::move(done), result = std::move(result)] { done(result); };
}

PageResult StoppedPage() {
    PageResult result;
    result.isError = true;
    result.errorMessage = kShutDown;
    return result;
}

WriteResult StoppedWrite() {
    WriteResult result;
    result.isError = true;
    result.errorMessage = kShutDown;
    return result;
}

}  // namespace

// The refusal is built first, from a copy of `done`, because the job then moves the original away.
// Enqueue uses one or drops it for the other, so `done` does not hear twice.
void LeaderboardWorker::ReadTop(std::string board, std::int32_t limit, PageCompletion done) {
    Task rejected = Deliver(done, StoppedPage());
    Enqueue([board = std::move(board), limit, done = std::move(done)](
                LeaderboardStore& store) { return Deliver(done, store.ReadTop(board, limit)); },
            std::move(rejected));
}

void LeaderboardWorker::ReadAroundUser(std::string board, std::string userId, std::int32_t limit,
                                       PageCompletion done) {
    Task rejected = Deliver(done, StoppedPage());
    Enqueue(
        [board = std::move(board), userId = std::move(userId), limit,
         done = std::move(done)](LeaderboardStore& store) {
            return Deliver(done, store.ReadAroundUser(board, userId, limit));
        },
        std::move(rejected));
}

void LeaderboardWorker::ReadNextPage(PageCursor cursor, PageCompletion done) {
    Task rejected = Deliver(done, StoppedPage());
    Enqueue([cursor = std::move(cursor), done = std::move(done)](
                LeaderboardStore& store) { return Deliver(done, store.ReadNextPage(cursor)); },
            std::move(rejected));
}

// Without `done` both the answer and the refusal are null tasks, so a write after Shutdown is
// dropped silently.
void LeaderboardWorker::Write(std::string board, std::string userId, std::int64_t score,
                              bool forceUpdate, WriteCompletion done) {
    Task rejected = Deliver(done, StoppedWrite());
    Enqueue(
        [board = std::move(board), userId = std::move(userId), score, forceUpdate,
         done = std::move(done)](LeaderboardStore& store) {
            return Deliver(done, store.Write(board, userId, score, forceUpdate));
        },
        std::move(rejected));
}

}  // namespace salvo::store
