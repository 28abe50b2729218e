// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/services/store/LeaderboardStore.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

constexpr int kWritesBeforeKill = 300;

// Writes entry after entry and reports each commit on the pipe until it is killed.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& dataDir, int reportFd) {
    // Opened after the fork, inside the child, because an SQLite connection must not be carried
    // across a fork.
    LeaderboardStore store(dataDir);
    for (std::int32_t i = 0;; ++i) {
        const auto result = store.Write("Hard", "user" + std::to_string(i), i, false);
        // The number is sent only after Write has succeeded, so the parent never counts an
        // uncommitted entry. _exit skips the exit handlers and stdio buffers inherited from the
        // test process.
        if (result.isError || ::write(reportFd, &i, sizeof i) != sizeof i) _exit(2);
    }
}

TEST(LeaderboardCrashTest, KilledWriterLosesNoCommittedEntry) {
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        WriteUntilKilled(dir.Path(), pipeFds[1]);
    }
    ::close(pipeFds[1]);

    std::int32_t lastCommitted = -1;
    std::int32_t reported = 0;
    // Numbers start at 0, so 299 makes 300 and ends the loop. The parent has closed its own write
    // end; otherwise read would block forever if the child died early, instead of returning 0.
    while (lastCommitted + 1 < kWritesBeforeKill &&
           ::read(pipeFds[0], &reported, sizeof reported) == sizeof reported) {
        lastCommitted = reported;
    }
    // Killed mid-sequence: most likely inside the next write's transaction.
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed";
    ASSERT_EQ(lastCommitted + 1, kWritesBeforeKill);

    LeaderboardStore store(dir.Path());
    ASSERT_TRUE(store.IsOpen()) << store.OpenError();
    // Checks up to the last number read; the child may have committed more before the signal
    // arrived, and those are not judged.
    for (std::int32_t i = 0; i <= lastCommitted; ++i) {
        const auto page = store.ReadAroundUser("Hard", "user" + std::to_string(i), 1);
        ASSERT_FALSE(page.isError) << page.errorMessage;
        ASSERT_EQ(page.entries.size(), 1u) << "committed entry " << i << " is lost";
        EXPECT_EQ(page.entries[0].score, i);
    }
    // The store still takes writes after the crash.
    EXPECT_TRUE(store.Write("Hard", "after", 1, false).updated);
}

}  // namespace
}  // namespace salvo::store
