// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "platform/engine/Scene.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "presentation/ButtonController.h"
#include "presentation/ExitGame.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Checks two small components, each in a scene of its own: which object ButtonController::Instance
// keeps when a second one appears and when the scene ends, and where ExitGame sends its quit
// request.
TEST(ButtonControllerTest, FirstHolderStaysAndIsClearedWithItsScene) {
    {
        // The inner block ends the scene's life before the last check, which reads what
        // destruction leaves in the static pointer.
        Scene scene;
        auto& first = scene.CreateObject("Buttons").AddComponent<ButtonController>();
        auto& second = scene.CreateObject("MoreButtons").AddComponent<ButtonController>();
        scene.Step(kFrame);
        EXPECT_EQ(ButtonController::Instance, &first);
        EXPECT_NE(ButtonController::Instance, &second);
    }
    EXPECT_EQ(ButtonController::Instance, nullptr);
}

TEST(ExitGameTest, AsksThePlatformToQuit) {
    Scene scene;
    HeadlessVrRuntime vr;
    // Set before the call, because the request has to reach the runtime as well as the scene.
    scene.seams.vr = &vr;
    auto& exit = scene.CreateObject("Exit").AddComponent<ExitGame>();
    exit.ProcessExitGame();
    EXPECT_TRUE(vr.QuitRequested());
    EXPECT_TRUE(scene.QuitRequested());
}

}  // namespace
}  // namespace salvo
