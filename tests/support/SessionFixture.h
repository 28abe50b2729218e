// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/GameSession.h"
#include "app/Settings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "store/TempDir.h"
#include "support/SceneSteps.h"

namespace salvo {

// The data folder of a player for the life of the test program: sessions of one program share
// it, parallel programs keep apart, and it starts empty (a folder named after the process id
// would meet the scores of an earlier program that had the same id) and goes when the program ends.
inline std::string TestDataDir(const std::string& player) {
    // Sessions on threads of their own ask at once.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<store::TempDir>> dirs;
    const std::lock_guard lock(mutex);
    auto& dir = dirs[player];
    if (!dir) dir = std::make_unique<store::TempDir>();
    return dir->Path().string();
}

// The settings a test runs the program with: a fixed seed, a player and the player's data folder.
inline Settings TestSettings(std::uint64_t seed, const std::string& player) {
    Settings settings = DefaultSettings();
    settings.seed = seed;
    settings.playerName = player;
    settings.dataDir = TestDataDir(player);
    return settings;
}

// The program's own session — scene, seams and game, built and torn down in the program's order
// — with the log captured, the frame stepping, and the pointer as a player uses it.
class SessionFixture : public ::testing::Test, protected SceneSteps {
protected:
    explicit SessionFixture(Settings settings = TestSettings(11, "tester"))
        : session(std::move(settings)), scene(session.scene()) {
        SetLogToStderr(false);
        StepOn(scene);
    }
    ~SessionFixture() override { SetLogToStderr(true); }

    // Points at the object, pulls the trigger, and lets the ray go, so the next aim is a fresh
    // pointer-enter.
    void Press(const SceneObject& object) {
        scene.Pointer().AimAt(object);
        scene.Pointer().Click();
        StepFrames(1);
        scene.Pointer().ClearRay();
        StepFrames(1);
    }
    void Press(const char* name) {
        const SceneObject* object = scene.FindByName(name);
        ASSERT_NE(object, nullptr) << name;
        Press(*object);
    }

    LogCapture log;
    GameSession session;
    Scene& scene;
};

}  // namespace salvo
