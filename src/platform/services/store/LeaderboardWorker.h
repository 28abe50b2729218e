// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services/store/LeaderboardPage.h"

namespace salvo::store {

class LeaderboardStore;

// Runs a LeaderboardStore on its own thread. Requests queue up in order; every completion is
// handed to `post`, which the owner uses to bring it onto its main thread. `post` is called from
// the worker thread, so it must be safe to call from there; it should queue, not run, the task.
class LeaderboardWorker {
public:
    using Task = std::function<void()>;
    using PostFunction = std::function<void(Task)>;
    using PageCompletion = std::function<void(const PageResult&)>;
    using WriteCompletion = std::function<void(const WriteResult&)>;
    using ErrorLine = std::function<void(const std::string&)>;

    // Opens the store on the worker thread. If that fails, `openFailed` receives the reason once
    // (through `post`), and every request completes with an error.
    LeaderboardWorker(std::filesystem::path dataDir, PostFunction post,
                      ErrorLine openFailed = nullptr);
    // Finishes the queued requests, then joins the thread.
    ~LeaderboardWorker();
    LeaderboardWorker(const LeaderboardWorker&) = delete;
    LeaderboardWorker& operator=(const LeaderboardWorker&) = delete;

    void ReadTop(std::string board, std::int32_t limit, PageCompletion done);
    void ReadAroundUser(std::string board, std::string userId, std::int32_t limit,
                        PageCompletion done);
    void ReadNextPage(PageCursor cursor, PageCompletion done);
    // `done` may be empty: a write needs no answer.
    void Write(std::string board, std::string userId, std::int64_t score, bool forceUpdate,
               WriteCompletion done = nullptr);

    // Stops taking requests, finishes the queued ones and joins the thread. Later requests
    // complete at once with an error.
    void Shutdown();

private:
    using Job = std::function<Task(LeaderboardStore&)>;

    void Enqueue(Job job, Task rejected);
    void Run(std::filesystem::path dataDir, ErrorLine openFailed);

    PostFunction post_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::thread thread_;
#ifdef __EMSCRIPTEN__
    std::unique_ptr<LeaderboardStore> store_;
#endif
};

}  // namespace salvo::store
