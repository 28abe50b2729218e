#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace salvo::testing {

inline constexpr double kFrame = 1.0 / 72.0;

// A scene stepped at 72 frames per second with the log captured.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogToStderr(false); }
    void TearDown() override { SetLogToStderr(true); }

    void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i) scene.Step(kFrame);
    }
    // Steps until the clock has advanced by at least the given seconds.
    void StepSeconds(double seconds) {
        const double end = scene.Clock().time + seconds - 1e-9;
        while (scene.Clock().time < end) scene.Step(kFrame);
    }

    Scene scene;
    LogCapture log;
};

}  // namespace salvo::testing
