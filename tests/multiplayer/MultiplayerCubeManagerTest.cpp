// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "multiplayer/MultiplayerCubeManager.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Drives the cube that carries one player's match state, without any running service. MakeCube
// builds a cube as the local player's or the peer's; the tests then pass NetworkStream objects
// straight to SerializeState, a writing stream made with true or a reading one made with false
// from a list of values. LocalPlayerInstance is static, so it is shared state that the destruction
// of the own cube has to clear.
class MultiplayerCubeManagerTest : public ::testing::Test {
protected:
    // A cube as the service builds it: the identity is known while its components are added.
    MultiplayerCubeManager& MakeCube(bool mine) {
        // The scope has to stay alive until both components are added. An own cube made first gets
        // {1, 1, true} and a peer made next {2, 2, false}, so ids do not repeat within a test.
        NetworkInstantiationScope scope(
            {static_cast<uint32_t>(++nextId), mine ? 1 : 2, mine, "MultiplayerCube"});
        SceneObject& cube = scene.CreateObject("MultiplayerCube");
        // Set before the manager is added: an own cube drops this tag while being built, and a
        // later assignment would put it back.
        cube.tag = "EnemyTargetCube";
        cube.AddComponent<NetworkView>();
        return cube.AddComponent<MultiplayerCubeManager>();
    }

    Scene scene;
    int nextId = 0;
};

TEST_F(MultiplayerCubeManagerTest, OwnCubeRegistersAndUntagsItselfThePeersKeepsTheTag) {
    MultiplayerCubeManager& own = MakeCube(true);
    MultiplayerCubeManager& peer = MakeCube(false);
    // No frame is stepped after MakeCube, so registration and untagging must happen while the
    // component is added.
    EXPECT_EQ(MultiplayerCubeManager::LocalPlayerInstance, &own.gameObject());
    EXPECT_EQ(own.gameObject().tag, kUntagged);
    EXPECT_EQ(peer.gameObject().tag, "EnemyTargetCube");
    EXPECT_EQ(scene.FindWithTag("EnemyTargetCube"), &peer.gameObject());
    EXPECT_EQ(peer.randomNumber, 0);

    scene.Destroy(&own.gameObject());
    scene.Step(kFrame);
    EXPECT_EQ(MultiplayerCubeManager::LocalPlayerInstance, nullptr);
}

TEST_F(MultiplayerCubeManagerTest, StreamCarriesSevenValuesWithTheColumnBeforeTheRow) {
    MultiplayerCubeManager& own = MakeCube(true);
    own.placedShips = true;
    own.shipPositions = "T10101,";
    // Row and column differ so that a swap of the two would show in the list below.
    own.TargetRow = 7;
    own.TargetCol = 3;
    own.randomNumber = -5;
    own.wantsRematch = true;
    own.hasSurrendered = false;

    NetworkStream out(true);
    own.SerializeState(out, {});
    // The order is the contract between the two sides. The exact int32_t types matter too, because
    // a variant compares equal only when it holds the same alternative.
    const std::vector<StreamValue> expected{
        true, std::string("T10101,"), int32_t{3}, int32_t{7}, int32_t{-5}, true, false};
    EXPECT_EQ(out.Values(), expected);

    MultiplayerCubeManager& peer = MakeCube(false);
    NetworkStream in(false, out.Values());
    peer.SerializeState(in, {});
    EXPECT_TRUE(peer.placedShips);
    EXPECT_EQ(peer.shipPositions, "T10101,");
    EXPECT_EQ(peer.TargetCol, 3);
    EXPECT_EQ(peer.TargetRow, 7);
    EXPECT_EQ(peer.randomNumber, -5);
    EXPECT_TRUE(peer.wantsRematch);
    EXPECT_FALSE(peer.hasSurrendered);
}

TEST_F(MultiplayerCubeManagerTest, FreshCubeStreamsNoFleetAndNoShot) {
    MultiplayerCubeManager& own = MakeCube(true);
    NetworkStream out(true);
    own.SerializeState(out, {});
    // Stops the test here on a short list, before the indexed reads below.
    ASSERT_EQ(out.Values().size(), 7u);
    EXPECT_EQ(out.Values()[0], StreamValue(false));
    EXPECT_EQ(out.Values()[1], StreamValue(std::string()));
    EXPECT_EQ(out.Values()[2], StreamValue(int32_t{0}));
    EXPECT_EQ(out.Values()[3], StreamValue(int32_t{0}));
    EXPECT_EQ(own.gameObject().transform().GetPosition(), glm::vec3(0.0f));
}

TEST_F(MultiplayerCubeManagerTest, ATypeErrorStopsReadingAtThatValue) {
    // Each value differs from what a new cube holds, so a field that was read can be told from one
    // left alone.
    const std::vector<StreamValue> good{
        true, std::string("S20304,"), int32_t{4}, int32_t{9}, int32_t{11}, true, true};
    for (std::size_t bad = 0; bad < good.size(); ++bad) {
        SCOPED_TRACE(bad);
        // A new peer for each pass keeps values read in an earlier pass from hiding a missed stop.
        MultiplayerCubeManager& peer = MakeCube(false);
        std::vector<StreamValue> values = good;
        // A value of a type the field does not take: an int for a bool or string, a bool for an
        // int.
        values[bad] = std::holds_alternative<int32_t>(good[bad]) ? StreamValue(true)
                                                                 : StreamValue(int32_t{1});
        NetworkStream in(false, values);
        EXPECT_THROW(peer.SerializeState(in, {}), StreamTypeError);
        // Fields before the bad value took the new values; the rest kept their old ones.
        EXPECT_EQ(peer.placedShips, bad > 0);
        EXPECT_EQ(peer.shipPositions, bad > 1 ? "S20304," : "");
        EXPECT_EQ(peer.TargetCol, bad > 2 ? 4 : 0);
        EXPECT_EQ(peer.TargetRow, bad > 3 ? 9 : 0);
        EXPECT_EQ(peer.randomNumber, bad > 4 ? 11 : 0);
        EXPECT_EQ(peer.wantsRematch, bad > 5);
        EXPECT_FALSE(peer.hasSurrendered);
    }
}

TEST_F(MultiplayerCubeManagerTest, EmptyStringIsAcceptedAndShortTickIsAnError) {
    MultiplayerCubeManager& peer = MakeCube(false);
    NetworkStream in(false,
                     {true, std::string(), int32_t{1}, int32_t{2}, int32_t{3}, false, false});
    peer.SerializeState(in, {});
    EXPECT_EQ(peer.shipPositions, "");
    EXPECT_EQ(peer.randomNumber, 3);

    // The two values present are read before the third read fails, so the string is already "x"
    // when the error arrives.
    NetworkStream shortTick(false, {false, std::string("x")});
    EXPECT_THROW(peer.SerializeState(shortTick, {}), StreamTypeError);
    EXPECT_EQ(peer.shipPositions, "x");
}

TEST_F(MultiplayerCubeManagerTest, RandomNumberStaysInItsHalfOpenRange) {
    MultiplayerCubeManager& own = MakeCube(true);
    Random::Seed(7);
    int lowest = 0;
    int highest = 0;
    for (int i = 0; i < 20000; ++i) {
        own.CalculateRandomNumber();
        lowest = std::min(lowest, own.randomNumber);
        highest = std::max(highest, own.randomNumber);
    }
    EXPECT_GE(lowest, -2000000);
    EXPECT_LT(highest, 2000000);
    // The outer 100000 at each end is 2.5 percent of the 4000000 wide range, about 500 of 20000
    // draws, so a narrower range would fail here.
    EXPECT_LT(lowest, -1900000);
    EXPECT_GT(highest, 1900000);
}

}  // namespace
}  // namespace salvo
