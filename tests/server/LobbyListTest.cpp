// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <string>
#include <variant>

#include "ServerCore.h"
#include "platform/net/protocol/MessageCodec.h"

namespace salvo::server {
namespace {

using Clock = ServerCore::Clock;

// The lobby's room list when more rooms exist than a list holds, driven through the server's
// rules directly.
class LobbyListTest : public ::testing::Test {
protected:
    LobbyListTest() : core_(Options()) { spdlog::set_level(spdlog::level::warn); }
    ~LobbyListTest() override { spdlog::set_level(spdlog::level::info); }

    static ServerOptions Options() {
        ServerOptions options;
        options.maxPeers = 1000;
        options.maxSessionsPerAddress = 1000;
        options.maxRoomsPerAddress = 1000;
        options.roomListInterval = std::chrono::milliseconds(0);
        return options;
    }

    SessionId Player(const std::string& nick) {
        const SessionId id = next_++;
        core_.Connected(id, "127.0.0.1", Clock::now());
        Send(id, net::Hello{"1", nick, net::Bytes(net::kNonceBytes), {}});
        return id;
    }
    void Send(SessionId id, const net::ClientMessage& message) {
        core_.Received(id, net::EncodeClientMessage(message), Clock::now());
    }
    // The last room list sent to `watcher` since the previous call.
    std::optional<net::RoomList> LastList(SessionId watcher) {
        std::optional<net::RoomList> last;
        core_.CheckDeadlines(Clock::now());
        for (const ServerCore::Outgoing& out : core_.TakeOutgoing()) {
            if (out.to != watcher) continue;
            auto decoded = net::DecodeServerMessage(*out.bytes);
            if (!decoded.Ok()) continue;
            if (auto* list = std::get_if<net::RoomList>(&decoded.Value())) last = *list;
        }
        return last;
    }
    // A visible room with both seats taken.
    void FullRoom(int n) {
        const std::string name = "full" + std::to_string(n);
        Send(Player(name), net::CreateRoom{name, true, true, 2});
        Send(Player(name + "guest"), net::JoinRoom{name});
    }

    ServerCore core_;
    SessionId next_ = 1;
};

TEST_F(LobbyListTest, AWaitingRoomIsListedFirstHoweverManyFullRoomsAreOlder) {
    const SessionId watcher = Player("watcher");
    Send(watcher, net::JoinLobby{});
    for (int n = 0; n < static_cast<int>(net::kMaxListedRooms) + 6; ++n) FullRoom(n);
    (void)LastList(watcher);

    Send(Player("newcomer"), net::CreateRoom{"newcomer", true, true, 2});
    const auto list = LastList(watcher);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rooms.size(), net::kMaxListedRooms);
    EXPECT_EQ(list->rooms.front(), (net::RoomInfo{"newcomer", 1, 2, true}));
    for (std::size_t i = 1; i < list->rooms.size(); ++i)
        EXPECT_EQ(list->rooms[i].playerCount, 2) << list->rooms[i].name;
}

TEST_F(LobbyListTest, WaitingRoomsAreOfferedLongestWaitingFirst) {
    const SessionId watcher = Player("watcher");
    Send(watcher, net::JoinLobby{});
    const int waiting = static_cast<int>(net::kMaxListedRooms) + 3;
    for (int n = 0; n < waiting; ++n) {
        const std::string name = "room" + std::to_string(n);
        Send(Player(name), net::CreateRoom{name, true, true, 2});
    }
    auto list = LastList(watcher);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rooms.size(), net::kMaxListedRooms);
    EXPECT_EQ(list->rooms.front().name, "room0");
    EXPECT_EQ(list->rooms.back().name, "room" + std::to_string(net::kMaxListedRooms - 1));

    // Once the oldest fills, the next waiting room moves into the list and the full one drops
    // behind every waiting room.
    Send(Player("guest"), net::JoinRoom{"room0"});
    list = LastList(watcher);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rooms.front().name, "room1");
    EXPECT_EQ(list->rooms.back().name, "room" + std::to_string(net::kMaxListedRooms));
}

}  // namespace
}  // namespace salvo::server
