// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/services/store/LeaderboardStore.h"
#include "platform/services/store/LeaderboardWorker.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Stands in for the main thread's message queue: the worker posts, the test pumps.
class MainThreadQueue {
public:
    // The closure keeps a pointer to this queue, so the queue must outlive whatever worker holds
    // the closure. The lock lets the worker add tasks while the test thread takes them.
    LeaderboardWorker::PostFunction Post() {
        return [this](LeaderboardWorker::Task task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            arrived_.notify_all();
        };
    }

    // Runs posted tasks on the calling thread until `done` holds; false after a long wait.
    template <typename Predicate>
    bool PumpUntil(Predicate done) {
        // The deadline is fixed once, so the 30 seconds cover the whole call and do not start
        // again with each task.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // `done` is checked without the lock: it reads variables that completions change, and
        // those run on this same thread. If it already holds, the call returns at once and leaves
        // queued tasks where they are.
        while (!done()) {
            std::unique_lock lock(mutex_);
            if (!arrived_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) {
                return false;
            }
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            // The lock is released before the task runs, so other threads can keep posting, and a
            // task that itself posts here does not deadlock on the non-recursive mutex.
            lock.unlock();
            task();
        }
        return true;
    }

    // Runs what is queued at the moment of the call and never waits. The swap empties the queue
    // under the lock; a task posted while these run stays for a later pump.
    void PumpAll() {
        std::deque<LeaderboardWorker::Task> tasks;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) task();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<LeaderboardWorker::Task> tasks_;
};

// Gives each test an empty folder and its own queue. Workers are locals of the test bodies, so
// they are destroyed before these members, and neither the folder nor the queue disappears under a
// running worker.
class LeaderboardWorkerTest : public ::testing::Test {
protected:
    TempDir dir;
    MainThreadQueue mainThread;
};

TEST_F(LeaderboardWorkerTest, CompletionsArriveThroughPostOnPumpingThread) {
    LeaderboardWorker worker(dir.Path(), mainThread.Post());
    const auto pumpingThread = std::this_thread::get_id();
    int writesDone = 0;
    std::optional<PageResult> top;
    std::thread::id completedOn;
    // Scores are 0, 10 and 20, so the expected ranking is the reverse of the writing order: user2
    // comes first with 20.
    for (int i = 0; i < 3; ++i) {
        worker.Write("Hard", "user" + std::to_string(i), 10 * i, false,
                     [&](const WriteResult& result) {
                         EXPECT_FALSE(result.isError) << result.errorMessage;
                         ++writesDone;
                     });
    }
    worker.ReadTop("Hard", 70, [&](const PageResult& result) {
        completedOn = std::this_thread::get_id();
        top = result;
    });
    // Nothing runs behind the caller's back: completions wait for the pump.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Had a completion run on the worker's own thread, the pause would have given it time to show
    // up here.
    EXPECT_FALSE(top.has_value());
    EXPECT_EQ(writesDone, 0);

    // The wait is for the read alone, which was queued last. Finding all three writes counted
    // afterwards is what proves the order.
    ASSERT_TRUE(mainThread.PumpUntil([&] { return top.has_value(); }));
    EXPECT_EQ(writesDone, 3) << "requests complete in the order they were queued";
    EXPECT_EQ(completedOn, pumpingThread);
    EXPECT_FALSE(top->isError);
    EXPECT_THAT(top->entries,
                ElementsAre(LeaderboardEntry{1, 20, "user2"}, LeaderboardEntry{2, 10, "user1"},
                            LeaderboardEntry{3, 0, "user0"}));
}

TEST_F(LeaderboardWorkerTest, CentredReadAndNextPageCarryCursor) {
    LeaderboardWorker worker(dir.Path(), mainThread.Post());
    // A write may leave out its completion. Scores 0 to 4 put user4 at rank 1, user3 at rank 2 and
    // user2 at rank 3.
    for (int i = 0; i < 5; ++i) worker.Write("Easy", "user" + std::to_string(i), i, false);
    std::optional<PageResult> centred;
    // With a page size of 1, the page around user3 has room for that entry only, so the result
    // shows exactly where the page is centred.
    worker.ReadAroundUser("Easy", "user3", 1, [&](const PageResult& r) { centred = r; });
    ASSERT_TRUE(mainThread.PumpUntil([&] { return centred.has_value(); }));
    ASSERT_THAT(centred->entries, ElementsAre(LeaderboardEntry{2, 3, "user3"}));
    ASSERT_TRUE(centred->hasNextPage);

    std::optional<PageResult> next;
    // The call names neither board nor page size. The cursor has to bring both, along with the
    // position after rank 2.
    worker.ReadNextPage(centred->nextPage, [&](const PageResult& r) { next = r; });
    ASSERT_TRUE(mainThread.PumpUntil([&] { return next.has_value(); }));
    EXPECT_THAT(next->entries, ElementsAre(LeaderboardEntry{3, 2, "user2"}));
}

TEST_F(LeaderboardWorkerTest, ShutdownFinishesQueuedWrites) {
    constexpr int kWrites = 50;
    int completed = 0;
    {
        // The inner scope ends the worker's life while writes may still be queued; its destructor
        // has to finish them and post their completions.
        LeaderboardWorker worker(dir.Path(), mainThread.Post());
        for (int i = 0; i < kWrites; ++i) {
            worker.Write("Regular", "user" + std::to_string(i), i, false,
                         [&](const WriteResult& r) { completed += r.updated ? 1 : 0; });
        }
    }
    // PumpAll does not wait, so a count of 50 means that each completion was already in the queue
    // when the destructor returned.
    mainThread.PumpAll();
    EXPECT_EQ(completed, kWrites);
    // A separate store reads the folder again, which shows that the writes reached the disk. The
    // limit of 100 is above 50, so it cannot hide surplus entries.
    LeaderboardStore store(dir.Path());
    EXPECT_EQ(store.ReadTop("Regular", 100).entries.size(), static_cast<std::size_t>(kWrites));
}

TEST_F(LeaderboardWorkerTest, RequestAfterShutdownCompletesWithError) {
    LeaderboardWorker worker(dir.Path(), mainThread.Post());
    worker.Shutdown();
    std::optional<PageResult> page;
    worker.ReadTop("Hard", 1, [&](const PageResult& r) { page = r; });
    // A request made too late must still be answered. If its completion were dropped, this would
    // fail after the 30-second wait.
    ASSERT_TRUE(mainThread.PumpUntil([&] { return page.has_value(); }));
    EXPECT_TRUE(page->isError);
    // The prefix tells the worker's own refusal from a failure in the store, whose messages start
    // with `LeaderboardStore::`.
    EXPECT_THAT(page->errorMessage, StartsWith("LeaderboardWorker::"));
}

TEST_F(LeaderboardWorkerTest, CorruptFileReportsOnceAndFailsEveryRequest) {
    // These bytes lack the SQLite header, so the file cannot be opened as a database. The
    // temporary stream closes at the end of the statement, before the worker looks at the file.
    std::ofstream(dir.Path() / "leaderboards.sqlite") << std::string(2048, '#');
    std::vector<std::string> openErrors;
    LeaderboardWorker worker(dir.Path(), mainThread.Post(),
                             [&](const std::string& line) { openErrors.push_back(line); });
    std::optional<PageResult> page;
    std::optional<WriteResult> write;
    worker.ReadTop("Hard", 70, [&](const PageResult& r) { page = r; });
    worker.Write("Hard", "ann", 1, false, [&](const WriteResult& r) { write = r; });
    // Both requests must have failed before the reports are counted; otherwise a second report
    // could still be on its way.
    ASSERT_TRUE(mainThread.PumpUntil([&] { return page.has_value() && write.has_value(); }));
    ASSERT_EQ(openErrors.size(), 1u);
    EXPECT_THAT(openErrors[0], StartsWith("LeaderboardStore::Open: "));
    EXPECT_THAT(openErrors[0], HasSubstr("file is not a database"));
    EXPECT_TRUE(page->isError);
    // The open error goes to the callback once, while the request's own error names the operation
    // that was asked for.
    EXPECT_THAT(page->errorMessage, StartsWith("LeaderboardStore::ReadTop: "));
    EXPECT_TRUE(write->isError);
}

}  // namespace
}  // namespace salvo::store
