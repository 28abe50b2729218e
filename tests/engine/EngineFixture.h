// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "support/SceneSteps.h"

namespace salvo::testing {

// A scene stepped at 72 frames per second with the log captured.
class EngineTest : public ::testing::Test, protected SceneSteps {
protected:
    EngineTest() : SceneSteps(scene) {}

    void SetUp() override { SetLogToStderr(false); }
    void TearDown() override { SetLogToStderr(true); }

    Scene scene;
    LogCapture log;
};

}  // namespace salvo::testing
