// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "app/HeadlessRunner.h"
#include "platform/engine/Scene.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

using Clock = HeadlessRunner::Clock;

TEST(HeadlessRunnerTest, SimulatedClockRunsTheFrameLimitWithoutWaiting) {
    Scene scene;
    HeadlessRunner runner(scene, {kFrameSeconds, false, 144});
    int sleeps = 0;
    runner.sleepUntil = [&sleeps](Clock::time_point) { ++sleeps; };
    EXPECT_EQ(runner.Run(), 144);
    EXPECT_EQ(scene.Clock().frameCount, 144u);
    // 144 frames of 1/72 s add up to 2.0 s of scene time.
    EXPECT_NEAR(scene.Clock().time, 2.0, 1e-9);
    EXPECT_FLOAT_EQ(scene.Clock().deltaTime, 1.0f / 72.0f);
    EXPECT_EQ(sleeps, 0);
}

TEST(HeadlessRunnerTest, RealtimeWaitsForEachFrameDeadlineCountedFromTheStart) {
    Scene scene;
    HeadlessRunner runner(scene, {kFrameSeconds, true, 4});
    Clock::time_point fakeNow{};
    std::vector<Clock::time_point> deadlines;
    runner.now = [&fakeNow] { return fakeNow; };
    // The fake sleep moves the clock exactly to the deadline, so the runner is on time for every
    // frame.
    runner.sleepUntil = [&](Clock::time_point deadline) {
        deadlines.push_back(deadline);
        fakeNow = deadline;
    };
    EXPECT_EQ(runner.Run(), 4);
    const auto frame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
    // Four frames need three waits: the run ends after the last frame without waiting for a fourth
    // deadline.
    ASSERT_EQ(deadlines.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(deadlines[i], Clock::time_point{} + frame * (i + 1));
}

TEST(HeadlessRunnerTest, RealtimeDoesNotWaitWhenBehind) {
    Scene scene;
    HeadlessRunner runner(scene, {kFrameSeconds, true, 3});
    Clock::time_point fakeNow{};
    int sleeps = 0;
    // Every frame takes a whole second of wall time.
    runner.now = [&fakeNow] {
        fakeNow += std::chrono::seconds(1);
        return fakeNow;
    };
    runner.sleepUntil = [&sleeps](Clock::time_point) { ++sleeps; };
    EXPECT_EQ(runner.Run(), 3);
    EXPECT_EQ(sleeps, 0);
}

// A stall past the catch-up allowance starts the deadlines afresh: the frames after it keep the
// frame's pace instead of running back to back until the lost time is made up.
TEST(HeadlessRunnerTest, RealtimeAfterAStallKeepsThePaceInsteadOfRushing) {
    Scene scene;
    HeadlessRunner runner(scene, {kFrameSeconds, true, 6});
    const auto frame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
    Clock::time_point fakeNow{};
    std::vector<Clock::time_point> deadlines;
    runner.now = [&fakeNow] { return fakeNow; };
    runner.sleepUntil = [&](Clock::time_point deadline) {
        deadlines.push_back(deadline);
        fakeNow = deadline;
    };
    const Clock::time_point stalled = Clock::time_point{} + std::chrono::seconds(2);
    EXPECT_EQ(runner.Run([&](Scene& s) {
        if (s.Clock().frameCount == 2) fakeNow = stalled;
        return true;
    }),
              6);
    // Frames 0 and 1 on time; frame 2 right after the stall; 3, 4 and 5 a frame apart from it.
    ASSERT_EQ(deadlines.size(), 4u);
    EXPECT_EQ(deadlines[0], Clock::time_point{} + frame);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(deadlines[i], stalled + frame * i);
}

TEST(HeadlessRunnerTest, StopsWhenTheGameQuitsOrTheHookSaysStop) {
    Scene scene;
    HeadlessVrRuntime vr;
    scene.seams.vr = &vr;
    HeadlessRunner runner(scene, {});
    // The hook sees the scene after the step, so quitting at count 10 makes Run return 10. It
    // returns true throughout, which leaves the quit as the sole reason to stop.
    EXPECT_EQ(runner.Run([&vr](Scene& s) {
        if (s.Clock().frameCount == 10) vr.Quit();
        return true;
    }),
              10);

    Scene other;
    HeadlessRunner stopping(other, {});
    EXPECT_EQ(stopping.Run([](Scene& s) { return s.Clock().frameCount < 5; }), 5);
}

}  // namespace
}  // namespace salvo
