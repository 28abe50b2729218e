// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "platform/engine/Scene.h"
#include "presentation/SAMScreen.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Checks that a SAMScreen trades the missile object for the explosion object on the first frame at
// least 2.3 seconds after its start, and not a frame sooner.
TEST(SAMScreenTest, SwapsMissileForExplosion2Point3SecondsAfterStart) {
    Scene scene;
    scene.Step(kFrame);
    auto& screen = scene.CreateObject("Screen").AddComponent<SAMScreen>();
    screen.SAM = &scene.CreateObject("Missile");
    screen.explosion = &scene.CreateObject("Explosion");
    screen.explosion->SetActive(false);
    scene.Step(kFrame);
    const double started = scene.Clock().time;
    while (scene.Clock().time < started + 2.3 - kFrame - 1e-9) scene.Step(kFrame);
    // At 72 frames a second the loop ends 165 frames in, at 2.292 s; the next step reaches 2.306
    // s.
    EXPECT_TRUE(screen.SAM->activeSelf());
    EXPECT_FALSE(screen.explosion->activeSelf());
    scene.Step(kFrame);
    EXPECT_FALSE(screen.SAM->activeSelf());
    EXPECT_TRUE(screen.explosion->activeSelf());
}

}  // namespace
}  // namespace salvo
