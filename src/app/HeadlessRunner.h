// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <functional>

#include "platform/engine/Scene.h"

namespace salvo {

class Scene;

// Steps a scene with a fixed frame time, as fast as it can (simulated clock) or paced to the
// wall clock, until the game quits, the frame limit is reached or the caller says stop.
class HeadlessRunner {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        double frameSeconds = kFrameSeconds;
        bool realtime = false;
        // 0 runs until quit or stop.
        long long maxFrames = 0;
        // Game seconds per wall-clock second when realtime.
        double timeScale = 1.0;
    };

    HeadlessRunner(Scene& scene, Options options);

    // Called before each frame; returning false ends the run before that frame.
    using FrameHook = std::function<bool(Scene&)>;
    // Runs frames; returns how many were stepped.
    long long Run(const FrameHook& beforeFrame = {});

    // Where realtime pacing waits; tests replace it to see the deadlines without sleeping.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::function<void(Clock::time_point)> sleepUntil;

    // How far a realtime run may fall behind its deadlines and still catch up.
    static constexpr std::chrono::milliseconds kLongestCatchUp{100};

private:
    [[nodiscard]] bool QuitRequested() const;

    Scene& scene_;
    Options options_;
};

}  // namespace salvo
