// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Scene.h"

namespace salvo {

// The frame the tests step at, the program's own.
inline constexpr double kFrame = kFrameSeconds;

// Frame stepping for a fixture that owns one scene: the fixture derives from it and hands it its
// scene member, which may be built after this base, or names the scene once it has one.
class SceneSteps {
public:
    SceneSteps() = default;
    explicit SceneSteps(Scene& scene) : stepped_(&scene) {}
    void StepOn(Scene& scene) { stepped_ = &scene; }

    void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i) stepped_->Step(kFrame);
    }
    // The fewest whole frames that move the clock on by at least the seconds.
    void StepSeconds(double seconds) { StepUntil(stepped_->Clock().time + seconds); }
    // Whole frames until the clock reads at least the time.
    void StepUntil(double time) {
        while (stepped_->Clock().time < time - kRounding) stepped_->Step(kFrame);
    }

private:
    // A clock summed from frames lands on a time give or take this; it must not cost a frame.
    static constexpr double kRounding = 1e-9;
    Scene* stepped_ = nullptr;
};

}  // namespace salvo
