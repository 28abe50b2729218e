// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The lobby as a player meets it through a real server: more open rooms than one screen holds,
// paged with the pointer, each room's name marked by whether its owner proved it.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/OnlinePlayer.h"
#include "multiplayer/MultiplayerRoomListObject.h"
#include "platform/engine/Log.h"
#include "presentation/ButtonFeedback.h"
#include "server/LoopbackFixture.h"
#include "store/TempDir.h"
#include "support/ChildProcess.h"

namespace salvo::testing {
namespace {

using server::testing::TestClient;

struct Entry {
    std::string shown;
    bool proven = false;
    SceneObject* object = nullptr;
};

std::vector<Entry> Entries(OnlinePlayer& player) {
    std::vector<Entry> entries;
    for (Transform* child : player.scene.FindByName("RoomListParent")->transform().Children()) {
        SceneObject* object = &child->Object();
        if (object->IsDestroyed() || !object->activeInHierarchy()) continue;
        auto* room = object->GetComponent<MultiplayerRoomListObject>();
        if (!room) continue;
        entries.push_back({room->shownName->text, room->checkMark->activeSelf(), object});
    }
    return entries;
}

std::string PageText(OnlinePlayer& player) {
    return FindSceneObject(player.scene, "RoomListPageText")->GetComponent<TextMesh>()->text;
}

bool Shown(OnlinePlayer& player, const char* name) {
    const SceneObject* object = FindSceneObject(player.scene, name);
    return object && object->activeInHierarchy();
}

TEST(LobbyPagesTest, MoreOpenRoomsThanAScreenArePagedAndEachOwnersProofIsShown) {
    SetLogToStderr(false);
    store::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "server");
    SalvoServerProcess server(dir.Path() / "server", {"--trusted-address", "127.0.0.1"});
    ASSERT_TRUE(server.Start()) << server.Log();

    // A proven player's open room first, then eighteen whose names nobody proved.
    std::vector<std::unique_ptr<TestClient>> hosts;
    auto host = [&](const std::string& name, bool proven) {
        auto client = std::make_unique<TestClient>(name);
        net::ConnectSettings settings = client->Settings(server.Port());
        if (proven) {
            settings.userName = name;
            settings.credentials.userKey = TestKey(name);
        }
        ASSERT_TRUE(client->Connect(settings));
        ASSERT_TRUE(client->Create(name));
        hosts.push_back(std::move(client));
    };
    host("ann", true);
    for (int n = 0; n < 18; ++n) host("host" + std::to_string(10 + n), false);
    std::atomic<bool> stop{false};
    std::thread keepAlive([&] {
        while (!stop) {
            for (auto& client : hosts) client->Settle(std::chrono::milliseconds(1));
        }
    });
    // Stopped before the hosts are read from this thread, and on every way out.
    struct Join {
        std::atomic<bool>& stop;
        std::thread& thread;
        void Stop() {
            stop = true;
            if (thread.joinable()) thread.join();
        }
        ~Join() { Stop(); }
    } join{stop, keepAlive};

    LogCapture log;
    OnlinePlayer player("pat", server.Port(), 3000);
    MatchClock clock;
    player.Step();
    player.Run([&] {
        player.Screens().ShowMultiplayer();
        MultiplayerLauncher::Instance->Connect();
    });
    // The two workers' rooms reach the lobby each in its own time.
    ASSERT_TRUE(clock.StepUntil(
        {&player}, [&] { return Entries(player).size() == 8 && PageText(player) == "Page 1 of 3"; },
        20.0))
        << Entries(player).size() << " entries of "
        << MultiplayerLauncher::Instance->roomListGOs.size() << ", list shown "
        << player.scene.FindByName("RoomListParent")->activeInHierarchy() << "; "
        << player.Feedback() << "\n"
        << [&] {
               std::string text;
               for (const std::string& line : log.Lines()) text += line + "\n";
               return text;
           }();
    std::vector<Entry> entries = Entries(player);
    EXPECT_EQ(entries[0].shown, "ann");
    EXPECT_TRUE(entries[0].proven);
    EXPECT_EQ(entries[1].shown, "host10 (unverified)");
    EXPECT_FALSE(entries[1].proven);
    EXPECT_EQ(PageText(player), "Page 1 of 3");
    // An entry answers the pointer as the other buttons do.
    player.Run([&] { player.scene.Pointer().AimAt(*entries[1].object); });
    clock.Step({&player}, 0.1);
    EXPECT_TRUE(entries[1].object->GetComponent<ButtonFeedback>()->Lit());
    EXPECT_FALSE(Shown(player, "PreviousRoomsButton"));
    ASSERT_TRUE(Shown(player, "NextRoomsButton"));

    std::vector<std::string> seen;
    for (const Entry& entry : entries) seen.push_back(entry.shown);
    for (const char* page : {"Page 2 of 3", "Page 3 of 3"}) {
        ASSERT_TRUE(player.Press("NextRoomsButton"));
        ASSERT_TRUE(clock.StepUntil(
            {&player}, [&] { return PageText(player) == page; }, 20.0))
            << PageText(player);
        for (const Entry& entry : Entries(player)) seen.push_back(entry.shown);
    }
    ASSERT_EQ(seen.size(), 19u);
    for (int n = 0; n < 18; ++n)
        EXPECT_EQ(seen[1 + n], "host" + std::to_string(10 + n) + " (unverified)");
    EXPECT_FALSE(Shown(player, "NextRoomsButton"));
    EXPECT_TRUE(Shown(player, "PreviousRoomsButton"));

    // The last page's last room, joined with the pointer: its owner hears of it, and the player
    // sees whom it plays against, marked as the list marked it.
    entries = Entries(player);
    ASSERT_EQ(entries.size(), 3u);
    player.Run([&] {
        player.scene.Pointer().AimAt(*entries.back().object);
        player.scene.Pointer().Click();
    });
    ASSERT_TRUE(clock.StepUntil(
        {&player}, [&] { return player.network.InRoom(); }, 20.0));
    clock.Step({&player}, 0.5);
    EXPECT_EQ(FindSceneObject(player.scene, "FleetPanelOpponent")->GetComponent<TextMesh>()->text,
              "Against host27 (unverified)");
    EXPECT_FALSE(FindSceneObject(player.scene, "FleetPanelOpponentProven")->activeSelf());
    join.Stop();
    ASSERT_TRUE(
        hosts.back()->PollUntil([&] { return hosts.back()->HasSeen<net::PlayerEntered>(); }));
    SetLogToStderr(true);
}

// A name another player's key owns on the server: the player plays on, shown as unverified, and
// the lobby says why.
TEST(LobbyPagesTest, ANameAnotherKeyOwnsIsExplainedInTheLobby) {
    SetLogToStderr(false);
    store::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "server");
    SalvoServerProcess server(dir.Path() / "server");
    ASSERT_TRUE(server.Start()) << server.Log();
    {
        TestClient first("pat");
        net::ConnectSettings settings = first.Settings(server.Port());
        settings.userName = "pat";
        settings.credentials.userKey = TestKey("somebody else");
        ASSERT_TRUE(first.Connect(settings));
        ASSERT_TRUE(first.net.IsVerified()) << "the first key to claim the name owns it";
    }
    OnlinePlayer player("pat", server.Port(), 3000);
    MatchClock clock;
    player.Step();
    player.Run([&] {
        player.Screens().ShowMultiplayer();
        MultiplayerLauncher::Instance->Connect();
    });
    ASSERT_TRUE(clock.StepUntil(
        {&player}, [&] { return player.network.IsConnected(); }, 20.0));
    EXPECT_FALSE(player.network.IsVerified());
    EXPECT_EQ(
        FindSceneObject(player.scene, "MultiplayerIdentityText")->GetComponent<TextMesh>()->text,
        "This server did not accept your name's key: you play as pat (unverified)");
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo::testing
