// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "multiplayer/MultiplayerCubeManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/EnetNetworkService.h"
#include "platform/net/NetworkView.h"
#include "server/LoopbackFixture.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

using server::testing::TestClient;

// Records the events the service delivers.
struct EventLog : NetworkCallbacks {
    // Entries stay in order of arrival and are not cleared during a test. Player events carry the
    // nickname, as in "left bob (unverified)".
    std::vector<std::string> events;
    // Holds the latest list alone, since each update replaces the one before.
    std::vector<RoomInfo> rooms;
    DisconnectCause cause = DisconnectCause::None;
    void OnConnectedToMaster() override { events.push_back("connected"); }
    void OnJoinedLobby() override { events.push_back("lobby"); }
    void OnRoomListUpdate(const std::vector<RoomInfo>& list) override {
        events.push_back("rooms");
        rooms = list;
    }
    void OnCreatedRoom() override { events.push_back("created"); }
    void OnJoinedRoom() override { events.push_back("joined"); }
    void OnPlayerEnteredRoom(const NetPlayer& p) override {
        events.push_back("entered " + p.nickName);
    }
    void OnPlayerLeftRoom(const NetPlayer& p) override { events.push_back("left " + p.nickName); }
    void OnDisconnected(DisconnectCause c) override {
        events.push_back("disconnected");
        cause = c;
    }
    // Matches the whole entry and tells whether it has occurred at any time so far. Waiting for a
    // second occurrence of the same event therefore needs another condition.
    bool Saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

// Runs the real service against a server on the loopback address. The service plays alice and
// drives the scene, while the peer sends and reads raw protocol messages as bob, so each test can
// check both what goes out and what comes in.
class EnetNetworkServiceTest : public server::testing::LoopbackServerTest {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        // The server starts first because the service's settings below take its port.
        StartServer();
        service =
            std::make_unique<EnetNetworkService>(scene, EnetNetworkSettings{"127.0.0.1", port_});
        service->AddCallbackTarget(&events);
        service->SetNickName("alice");
        service->SetGameVersion("1");
        // The template is needed for both directions: the service builds its own cube from it, and
        // also the peer's cube when an Instantiate message names it.
        scene.RegisterTemplate("MultiplayerCube", [](Scene& s) -> SceneObject& {
            SceneObject& cube = s.CreateObject("MultiplayerCube");
            cube.tag = "EnemyTargetCube";
            cube.AddComponent<NetworkView>();
            cube.AddComponent<MultiplayerCubeManager>();
            return cube;
        });
    }
    void TearDown() override {
        // The cubes go first, with a frame to carry out the unload, while their service still
        // exists. Only then does the service go, and the server last.
        scene.Load([](Scene&) {});
        scene.Step(kFrame);
        service.reset();
        LoopbackServerTest::TearDown();
        SetLogToStderr(true);
    }

    // Tests the condition before each frame and once more after the last, so a condition that
    // already holds costs no frame. The limit counts frames, not time. The peer gets its turn
    // between frames because both ends run on this one thread.
    bool StepUntil(const std::function<bool()>& done, int frames = 400) {
        for (int i = 0; i < frames && !done(); ++i) {
            scene.Step(kFrame);
            peer.Settle(std::chrono::milliseconds(5));
        }
        return done();
    }

    // Leaves alice as master of room 1234 with bob inside. Alice creates the room, so she is actor
    // 1 and bob, who joins second, is actor 2; the object ids used below depend on that.
    void EnterRoomWithPeer() {
        ASSERT_TRUE(peer.Connect(port_));
        service->ConnectUsingSettings();
        ASSERT_TRUE(StepUntil([&] { return events.Saw("connected"); }));
        service->CreateRoom("1234", RoomOptions{false, true, 2});
        ASSERT_TRUE(StepUntil([&] { return events.Saw("joined"); }));
        EXPECT_TRUE(events.Saw("created"));
        EXPECT_TRUE(service->IsMasterClient());
        ASSERT_TRUE(peer.Join("1234").has_value());
        // The test server keeps no identities: a peer is shown as unverified.
        ASSERT_TRUE(StepUntil([&] { return events.Saw("entered bob (unverified)"); }));
    }

    // Members are destroyed in reverse order, so the scene and the event log, which the service
    // was given by reference and pointer, outlive it.
    Scene scene;
    LogCapture log;
    EventLog events;
    std::unique_ptr<EnetNetworkService> service;
    TestClient peer{"bob"};
};

TEST_F(EnetNetworkServiceTest, ConnectsJoinsTheLobbyAndListsRooms) {
    service->ConnectUsingSettings();
    ASSERT_TRUE(StepUntil([&] { return events.Saw("connected"); }));
    EXPECT_TRUE(service->IsConnected());
    service->JoinLobby();
    ASSERT_TRUE(StepUntil([&] { return events.Saw("lobby") && events.Saw("rooms"); }));
    ASSERT_TRUE(peer.Connect(port_));
    ASSERT_TRUE(peer.Create("bob", 2).has_value());
    // Waits on the list itself, because "rooms" was already logged for the first update and Saw
    // would return true at once.
    ASSERT_TRUE(StepUntil([&] { return events.rooms.size() == 1; }));
    EXPECT_EQ(events.rooms[0].name, "bob");
    EXPECT_EQ(events.rooms[0].playerCount, 1);

    service->Disconnect();
    ASSERT_TRUE(StepUntil([&] { return events.Saw("disconnected"); }));
    EXPECT_EQ(events.cause, DisconnectCause::ClientRequest);
}

// A connect attempt that times out is a client time-out, which shows the lost-connection screen.
TEST_F(EnetNetworkServiceTest, UnreachableServerEndsInAClientTimeOut) {
    // This replaces the service from SetUp, so the event log has to be registered again.
    service = std::make_unique<EnetNetworkService>(
        scene, EnetNetworkSettings{"127.0.0.1", 9, {}, {}, 200, 400});
    service->AddCallbackTarget(&events);
    service->ConnectUsingSettings();
    // 72 * 20 allows 1440 frames instead of the usual 400, since the attempt must first run out of
    // time.
    ASSERT_TRUE(StepUntil([&] { return events.Saw("disconnected"); }, 72 * 20));
    EXPECT_EQ(events.cause, DisconnectCause::ClientTimeout);
}

// Follows one match in four steps: our cube's state reaches the peer, the peer's cube and state
// appear here, a malformed state is applied only in part, and the cubes go as each side leaves.
TEST_F(EnetNetworkServiceTest, OwnCubeStreamsToThePeerAndThePeersStateIsApplied) {
    EnterRoomWithPeer();
    SceneObject* own =
        service->Instantiate("MultiplayerCube", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(MultiplayerCubeManager::LocalPlayerInstance, own);
    auto* ownState = own->GetComponent<MultiplayerCubeManager>();
    ownState->TargetCol = 3;
    ownState->TargetRow = 8;
    own->transform().SetPosition({3.0f, 8.0f, 0.0f});

    auto announced = peer.Next<net::Instantiate>();
    ASSERT_TRUE(announced.has_value());
    EXPECT_EQ(announced->templateName, "MultiplayerCube");
    std::optional<net::ObjectState> tick;
    // Ticks sent before the new position may arrive first, so the loop keeps the newest state
    // until one shows x = 3, for at most 50 frames.
    for (int i = 0; i < 50 && !(tick && tick->transform && tick->transform->position.x == 3.0f);
         ++i) {
        scene.Step(kFrame);
        if (auto next = peer.Next<net::ObjectState>(std::chrono::milliseconds(20))) tick = next;
    }
    ASSERT_TRUE(tick.has_value());
    // The cube streams seven values in a fixed order: placedShips, shipPositions, TargetCol,
    // TargetRow, randomNumber and two more flags. Index 2 is therefore the column and index 3 the
    // row.
    ASSERT_EQ(tick->values.size(), 7u);
    EXPECT_EQ(tick->values[2], StreamValue(std::int32_t{3}));
    EXPECT_EQ(tick->values[3], StreamValue(std::int32_t{8}));
    EXPECT_EQ(tick->transform->position.y, 8.0f);

    // The peer's cube: created here by name, tagged for the match flow, state and move applied.
    const std::uint32_t peerId = 2 * net::kObjectIdsPerActor + 1;
    peer.Send(net::Instantiate{peerId, 2, "MultiplayerCube", {}});
    peer.Send(net::ObjectState{peerId,
                               {true, std::string("T10101,"), std::int32_t{4}, std::int32_t{6},
                                std::int32_t{99}, false, false},
                               net::Transform{{4.0f, 6.0f, 0.0f}, {}}});
    // Waits for the random number and not just for the cube, because the object can exist some
    // frames before its first state is applied.
    ASSERT_TRUE(StepUntil([&] {
        SceneObject* cube = scene.FindWithTag("EnemyTargetCube");
        return cube && cube->GetComponent<MultiplayerCubeManager>()->randomNumber == 99;
    }));
    SceneObject* peerCube = scene.FindWithTag("EnemyTargetCube");
    auto* peerState = peerCube->GetComponent<MultiplayerCubeManager>();
    EXPECT_EQ(peerState->shipPositions, "T10101,");
    EXPECT_EQ(peerCube->transform().GetPosition(), glm::vec3(4.0f, 6.0f, 0.0f));
    EXPECT_FALSE(peerCube->GetComponent<NetworkView>()->isMine);

    // A value of the wrong type: one log line, the values before it kept, the rest unchanged.
    peer.Send(net::ObjectState{peerId,
                               {false, std::string("B20202,"), std::string("oops"), std::int32_t{1},
                                std::int32_t{5}, true, true},
                               std::nullopt});
    ASSERT_TRUE(
        StepUntil([&] { return log.ContainsPrefix("EnetNetworkService: state of object"); }));
    // Values are read in order until the type is wrong. The flag and "B20202," come before "oops"
    // and are taken; the column stays 4, and the later 5 and true are not read, so 99 and false
    // remain.
    EXPECT_FALSE(peerState->placedShips);
    EXPECT_EQ(peerState->shipPositions, "B20202,");
    EXPECT_EQ(peerState->TargetCol, 4);
    EXPECT_EQ(peerState->randomNumber, 99);
    EXPECT_FALSE(peerState->wantsRematch);

    // The peer leaves: its cube goes, ours stays until we leave too.
    peer.Send(net::LeaveRoom{});
    ASSERT_TRUE(StepUntil([&] { return events.Saw("left bob (unverified)"); }));
    // The event can be seen before the cube is gone from the scene; one more frame completes the
    // removal.
    scene.Step(kFrame);
    EXPECT_EQ(scene.FindWithTag("EnemyTargetCube"), nullptr);
    // The one left is our own cube. The lookup above did not find it, so it no longer carries the
    // tag that the template gives every cube.
    EXPECT_EQ(service->NetworkedObjectCount(), 1u);
    service->Disconnect();
    ASSERT_TRUE(StepUntil([&] { return events.Saw("disconnected"); }));
    scene.Step(kFrame);
    EXPECT_EQ(service->NetworkedObjectCount(), 0u);
    EXPECT_EQ(MultiplayerCubeManager::LocalPlayerInstance, nullptr);
}

// A cube that holds still goes out once a second, not with every frame; a change goes out at
// once, and what holds for two seconds has reached the peer.
TEST_F(EnetNetworkServiceTest, AStillCubeIsSentOnceASecondAndAChangeAtOnce) {
    using Clock = std::chrono::steady_clock;
    EnterRoomWithPeer();
    SceneObject* own =
        service->Instantiate("MultiplayerCube", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(peer.Next<net::Instantiate>());
    // Frames for a while of wall time, the states the peer receives meanwhile; stops early once
    // one of them is the one waited for.
    auto run = [&](std::chrono::milliseconds span,
                   const std::function<bool(const net::ObjectState&)>& awaited = nullptr) {
        // Each frame is followed by reading all waiting states, so none is left over to be counted
        // in a later call. With a condition the matching state is the last element; without a
        // match the call returns all states after the full span.
        std::vector<net::ObjectState> states;
        const auto end = Clock::now() + span;
        while (Clock::now() < end) {
            scene.Step(kFrame);
            while (auto next = peer.Next<net::ObjectState>(std::chrono::milliseconds(2))) {
                states.push_back(*next);
                if (awaited && awaited(*next)) return states;
            }
        }
        return states;
    };
    // Drops the states sent while the new cube settles, which would otherwise raise the count
    // below.
    run(std::chrono::milliseconds(300));
    const std::vector<net::ObjectState> still = run(std::chrono::milliseconds(2500));
    // At one keep-alive a second, 2.5 seconds hold two or three states; the upper bound of four
    // leaves room for timing, while a state per frame would far exceed it.
    EXPECT_GE(still.size(), 2u) << "a keep-alive each second";
    EXPECT_LE(still.size(), 4u) << "nothing changed";

    // Just after a keep-alive, so that only the change itself can bring the new value soon.
    run(std::chrono::milliseconds(1500), [](const net::ObjectState&) { return true; });
    own->GetComponent<MultiplayerCubeManager>()->TargetCol = 9;
    const auto changedAt = Clock::now();
    const std::vector<net::ObjectState> changed =
        run(std::chrono::milliseconds(2000), [](const net::ObjectState& state) {
            // The size is tested first, so index 2 is read only from a full state.
            return state.values.size() == 7 && state.values[2] == StreamValue(std::int32_t{9});
        });
    ASSERT_FALSE(changed.empty());
    // A run that times out also returns what it collected, so a non-empty list does not yet prove
    // that the 9 arrived.
    EXPECT_EQ(changed.back().values[2], StreamValue(std::int32_t{9}));
    // The last keep-alive has only just gone out and the next is about a second away, so arrival
    // within 500 ms must come from the change.
    EXPECT_LT(Clock::now() - changedAt, std::chrono::milliseconds(500))
        << "the change waited for the keep-alive";
}

}  // namespace
}  // namespace salvo
