// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Server.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "control/Surrender.h"
#include "e2e/OnlinePlayer.h"
#include "multiplayer/ConnectivityProbe.h"
#include "multiplayer/MultiplayerCubeManager.h"
#include "multiplayer/MultiplayerGameManager.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "multiplayer/QuickChat.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/net/EnetNetworkService.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "presentation/ButtonController.h"
#include "presentation/ScreenController.h"
#include "scene/SalvoScene.h"
#include "store/TempDir.h"

namespace salvo {
namespace {

using testing::OnlinePlayer;
using Side = OnlinePlayer;

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        server::ServerOptions options;
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        // Players are shown by their verified names, as on a real server.
        options.dataDir = data_.Path();
        server_ = std::make_unique<server::Server>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(error)) << error;
        serverThread_ = std::thread([this] { server_->Run(); });
        alice = std::make_unique<Side>("alice", server_->Port());
        bob = std::make_unique<Side>("bob", server_->Port());
    }

    void TearDown() override {
        bob.reset();
        alice.reset();
        server_->RequestStop();
        if (serverThread_.joinable()) serverThread_.join();
        SetLogToStderr(true);
    }

    // Steps both scenes until the condition holds or the game-time budget is spent.
    bool StepUntil(const std::function<bool()>& done, double gameSeconds) {
        return clock_.StepUntil({alice.get(), bob.get()}, done, gameSeconds);
    }

    void StepSeconds(double gameSeconds) {
        StepUntil([] { return false; }, gameSeconds);
    }

    void JoinPrivateRoom() {
        alice->Run([&] {
            alice->Manager().newGamePinCode->text = "1234";
            MultiplayerLauncher::Instance->Connect();
        });
        bob->Run([&] {
            bob->Manager().passwordPin->text = "1234";
            MultiplayerLauncher::Instance->Connect();
        });
        ASSERT_TRUE(StepUntil(
            [&] { return alice->network.IsConnected() && bob->network.IsConnected(); }, 10.0));
        alice->Run([] { MultiplayerLauncher::Instance->CreateRoom(); });
        ASSERT_TRUE(StepUntil([&] { return alice->network.InRoom(); }, 10.0));
        EXPECT_EQ(alice->Feedback(), "Created room with code 1234");
        bob->Run([] { MultiplayerLauncher::Instance->ConnectToPasswordGame(); });
        ASSERT_TRUE(StepUntil(
            [&] {
                return bob->network.InRoom() && alice->Manager().enemyCubeManager &&
                       bob->Manager().enemyCubeManager;
            },
            10.0));
        EXPECT_TRUE(alice->Global().isMultiplayer);
        EXPECT_TRUE(bob->Global().isMultiplayer);
        EXPECT_EQ(alice->Feedback(), "bob joined the game");
    }

    void PlaceFleets() {
        for (Side* side : {alice.get(), bob.get()})
            side->Run([side] {
                side->Board().BuildPlayerBoard();
                side->Board().ReadyToPlay();
            });
        ASSERT_TRUE(StepUntil(
            [&] { return alice->Manager().gameStarted && bob->Manager().gameStarted; }, 10.0));
    }

    Side& FirstShooter() { return alice->Board().enemyScreen->activeSelf() ? *alice : *bob; }

    std::unique_ptr<Side> alice;
    std::unique_ptr<Side> bob;

private:
    store::TempDir data_;
    std::unique_ptr<server::Server> server_;
    std::thread serverThread_;
    testing::MatchClock clock_;
};

TEST_F(MatchTest, TwoClientsPlayAMatchRematchAndSurrender) {
    JoinPrivateRoom();
    PlaceFleets();
    if (HasFatalFailure()) return;

    // Exactly one side fires first, the one with the larger lot.
    Side& first = FirstShooter();
    Side& second = &first == alice.get() ? *bob : *alice;
    EXPECT_FALSE(second.Board().enemyScreen->activeSelf());
    EXPECT_GT(first.LocalCube()->randomNumber, second.LocalCube()->randomNumber);

    // The first shooter misses once; the turn passes and the other side sinks the whole fleet.
    ASSERT_TRUE(first.Fire(false));
    ASSERT_TRUE(StepUntil([&] { return second.Fire(true); }, 15.0));
    int hits = 1;
    while (hits < 17) {
        ASSERT_TRUE(StepUntil([&] { return second.Fire(true); }, 15.0)) << "after " << hits;
        ++hits;
    }
    ASSERT_TRUE(StepUntil(
        [&] {
            return second.Screens().multiplayerWon->activeSelf() &&
                   first.Screens().multiplayerLost->activeSelf();
        },
        15.0));
    // Each side resolved the same shots against its own copy of the fleets.
    int firstHitsTaken = 0;
    for (const auto& record : first.Board().playerSquares)
        if (record.BoardSquare->currentStatus == 1) ++firstHitsTaken;
    EXPECT_EQ(firstHitsTaken, 17);
    // The loser sees the winner's fleet under the grid's own title, not the game's name over it.
    StepSeconds(0.1);
    EXPECT_TRUE(first.Board().enemyScreen->activeInHierarchy());
    EXPECT_TRUE(first.Screens().menu->activeInHierarchy());
    EXPECT_FALSE(first.scene.FindByName("MenuTitle")->activeInHierarchy());
    EXPECT_FALSE(first.Manager().CanPlaceShips);
    EXPECT_FALSE(second.Manager().CanPlaceShips);

    // Rematch: the request shows on the other side; both start again and fight anew.
    StepSeconds(3.0);
    first.Run([&] { first.Board().StartRematch(); });
    ASSERT_TRUE(StepUntil([&] { return second.Feedback() == "Enemy requests a rematch"; }, 3.0));
    second.Run([&] { second.Board().StartRematch(); });
    StepSeconds(3.0);
    PlaceFleets();
    if (HasFatalFailure()) return;

    // A surrender: the surrendering side loses, the other wins once.
    Side& quitter = FirstShooter();
    Side& winner = &quitter == alice.get() ? *bob : *alice;
    quitter.Run([&] {
        ButtonController::Instance->surrender->GetComponent<Surrender>()->ProcessSurrender();
    });
    ASSERT_TRUE(StepUntil([&] { return winner.Screens().multiplayerWon->activeSelf(); }, 5.0));
    EXPECT_EQ(winner.Feedback(), "Enemy has surrendered");
    EXPECT_TRUE(quitter.Screens().multiplayerLost->activeSelf());

    // Leaving: the peer is told, returns to the main menu and its copy of our cube goes.
    quitter.Run([&] { quitter.Manager().LeaveRoom(); });
    ASSERT_TRUE(StepUntil(
        [&] { return winner.Feedback().find(" has left the game") != std::string::npos; }, 5.0));
    StepSeconds(0.5);
    EXPECT_EQ(quitter.network.NetworkedObjectCount(), 0u);
    EXPECT_EQ(winner.network.NetworkedObjectCount(), 0u);
    EXPECT_TRUE(winner.Screens().main->activeSelf());
}

// Quick chat through the pointer in a match: a line said shows on the other side beside the
// enemy grid for a few seconds, the panel's toggle mutes the other's lines, and a line said
// too soon after the last is not sent.
TEST_F(MatchTest, QuickChatLinesReachTheOtherSideUnlessMuted) {
    JoinPrivateRoom();
    PlaceFleets();
    if (HasFatalFailure()) return;
    auto caption = [](Side& side) {
        side.scene.MakeCurrent();
        return side.scene.FindByName("QuickChat")->GetComponent<salvo::QuickChat>()->Caption();
    };
    auto shown = [](Side& side, const char* name) {
        const SceneObject* object = FindSceneObject(side.scene, name);
        return object != nullptr && object->activeInHierarchy();
    };
    ASSERT_TRUE(shown(*alice, "QuickChatButton"));
    ASSERT_TRUE(alice->Press("QuickChatButton"));
    StepSeconds(0.1);
    ASSERT_TRUE(shown(*alice, "QuickChatPanel"));
    ASSERT_TRUE(alice->Press("QuickChatLine2"));
    ASSERT_TRUE(StepUntil([&] { return caption(*bob) == "alice: Nice shot!"; }, 10.0))
        << caption(*bob);
    EXPECT_FALSE(shown(*alice, "QuickChatPanel")) << "saying a line closes the panel";
    EXPECT_EQ(FindSceneObject(alice->scene, "QuickChatSentText")->GetComponent<TextMesh>()->text,
              "You said: Nice shot!");
    // Three seconds later the caption has gone.
    ASSERT_TRUE(StepUntil([&] { return caption(*bob).empty(); }, 10.0));

    // Bob mutes alice; her next line shows nowhere on his side.
    ASSERT_TRUE(bob->Press("QuickChatButton"));
    StepSeconds(0.1);
    ASSERT_TRUE(bob->Press("QuickChatMuteButton"));
    StepSeconds(0.1);
    EXPECT_EQ(
        FindSceneObject(bob->scene, "QuickChatMuteButtonLabel")->GetComponent<TextMesh>()->text,
        "Show their chat");
    ASSERT_TRUE(alice->Press("QuickChatButton"));
    StepSeconds(0.1);
    ASSERT_TRUE(alice->Press("QuickChatLine9"));
    StepSeconds(2.0);
    EXPECT_EQ(caption(*bob), "");

    // And alice hears bob, who says two lines at once: only the first goes.
    bob->Run([&] {
        auto* chat = bob->scene.FindByName("QuickChat")->GetComponent<salvo::QuickChat>();
        EXPECT_TRUE(chat->Say(7));
        EXPECT_FALSE(chat->Say(6)) << "a second line within a second waits";
    });
    ASSERT_TRUE(StepUntil([&] { return caption(*alice) == "bob: Good game."; }, 10.0))
        << caption(*alice);

    // A flood straight at the service, past the panel's own limit: the server passes on one a
    // second, and the match plays on.
    StepSeconds(1.5);
    LogCapture heard(bob->scene);
    const char* muted = "QuickChat: a line from alice not shown: chat is muted";
    for (int i = 0; i < 20; ++i) alice->network.SendQuickChat(4);
    ASSERT_TRUE(StepUntil([&] { return heard.Count(muted) >= 1; }, 10.0));
    StepSeconds(2.0);
    EXPECT_EQ(heard.Count(muted), 1) << "bob still hears of each line he is sent, muted";
    Side& shooter = FirstShooter();
    Side& target = &shooter == alice.get() ? *bob : *alice;
    ASSERT_TRUE(shooter.Fire(false));
    EXPECT_TRUE(StepUntil(
        [&] {
            for (const auto& record : target.Board().playerSquares)
                if (record.BoardSquare->currentStatus != 0) return true;
            return false;
        },
        10.0))
        << "the shot after the flood landed";

    // The back-button panel stands where the chat panel does: the chat panel gives way.
    ASSERT_TRUE(alice->Press("QuickChatButton"));
    StepSeconds(0.1);
    ASSERT_TRUE(shown(*alice, "QuickChatPanel"));
    alice->PressControllerBack();
    StepSeconds(0.1);
    EXPECT_TRUE(shown(*alice, "BackButtonPanel"));
    EXPECT_FALSE(shown(*alice, "QuickChatPanel"));
}

}  // namespace
}  // namespace salvo
