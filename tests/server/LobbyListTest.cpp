// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <map>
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
    // The log level is global to the process, so the destructor sets it back to info for the tests
    // that follow.
    LobbyListTest() : core_(Options()) { spdlog::set_level(spdlog::level::warn); }
    ~LobbyListTest() override { spdlog::set_level(spdlog::level::info); }

    static ServerOptions Options() {
        ServerOptions options;
        options.maxPeers = 1000;
        options.maxSessionsPerAddress = 1000;
        options.maxRoomsPerAddress = 1000;
        // With no interval between lists, LastList need not wait for time to pass.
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
    // The last room list sent to `watcher` since the previous call for it.
    std::optional<net::RoomList> LastList(SessionId watcher) {
        core_.CheckDeadlines(Clock::now());
        for (const ServerCore::Outgoing& out : core_.TakeOutgoing()) {
            auto decoded = net::DecodeServerMessage(*out.bytes);
            if (!decoded.Ok()) continue;
            if (auto* list = std::get_if<net::RoomList>(&decoded.Value())) lists_[out.to] = *list;
            if (auto* details = std::get_if<net::RoomListDetails>(&decoded.Value()))
                details_[out.to] = *details;
        }
        const auto it = lists_.find(watcher);
        if (it == lists_.end()) return std::nullopt;
        const net::RoomList last = it->second;
        lists_.erase(it);
        return last;
    }
    // The details that followed the last room list LastList returned for `watcher`.
    net::RoomListDetails Details(SessionId watcher) {
        const auto it = details_.find(watcher);
        EXPECT_NE(it, details_.end()) << "every list is followed by its details";
        return it == details_.end() ? net::RoomListDetails{} : it->second;
    }
    // A visible room with both seats taken.
    void FullRoom(int n) {
        const std::string name = "full" + std::to_string(n);
        Send(Player(name), net::CreateRoom{name, true, true, 2});
        Send(Player(name + "guest"), net::JoinRoom{name});
    }

    // A guest of its own for each name gets into that room.
    bool EveryRoomJoins(const std::vector<std::string>& names) {
        (void)core_.TakeOutgoing();
        for (const std::string& name : names) {
            const SessionId guest = Player("guest of " + name);
            Send(guest, net::JoinRoom{name});
            bool joined = false;
            for (const ServerCore::Outgoing& out : core_.TakeOutgoing()) {
                auto decoded = net::DecodeServerMessage(*out.bytes);
                if (out.to == guest && decoded.Ok())
                    if (auto* room = std::get_if<net::RoomJoined>(&decoded.Value()))
                        joined = room->roomName == name;
            }
            if (!joined) {
                ADD_FAILURE() << name << " did not let its guest in";
                return false;
            }
        }
        return true;
    }

    ServerCore core_;
    SessionId next_ = 1;
    std::map<SessionId, net::RoomList> lists_;
    std::map<SessionId, net::RoomListDetails> details_;
};

TEST_F(LobbyListTest, AWaitingRoomIsListedFirstHoweverManyFullRoomsAreOlder) {
    const SessionId watcher = Player("watcher");
    Send(watcher, net::JoinLobby{});
    for (int n = 0; n < 70; ++n) FullRoom(n);
    (void)LastList(watcher);

    Send(Player("newcomer"), net::CreateRoom{"newcomer", true, true, 2});
    const auto list = LastList(watcher);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rooms.size(), net::kRoomsPerPage);
    EXPECT_EQ(list->rooms.front(), (net::RoomInfo{"newcomer", 1, 2, true}));
    for (std::size_t i = 1; i < list->rooms.size(); ++i)
        EXPECT_EQ(list->rooms[i].playerCount, 2) << list->rooms[i].name;
    EXPECT_EQ(Details(watcher), (net::RoomListDetails{0, 9, 0})) << "71 rooms, 8 a page";
}

// However many wait, each is on a page a lobby client can ask for, the longest waiting first.
TEST_F(LobbyListTest, EveryWaitingRoomIsOnAPageLongestWaitingFirst) {
    const SessionId watcher = Player("watcher");
    const SessionId last = Player("last-page watcher");
    Send(watcher, net::JoinLobby{});
    Send(last, net::JoinLobby{});
    constexpr int kWaiting = 200;
    for (int n = 0; n < kWaiting; ++n) {
        const std::string name = "room" + std::to_string(n);
        Send(Player(name), net::CreateRoom{name, true, true, 2});
    }
    auto list = LastList(watcher);
    ASSERT_TRUE(list);
    EXPECT_EQ(Details(watcher).pageCount, 25);
    std::vector<std::string> seen;
    for (std::int32_t page = 0; page < 25; ++page) {
        Send(watcher, net::RoomListPage{page});
        list = LastList(watcher);
        ASSERT_TRUE(list) << "page " << page << " is sent at once";
        EXPECT_EQ(Details(watcher).page, page);
        for (const net::RoomInfo& room : list->rooms) seen.push_back(room.name);
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kWaiting));
    for (int n = 0; n < kWaiting; ++n) EXPECT_EQ(seen[n], "room" + std::to_string(n));

    // A page past the last shows the last; once the oldest fills, every page moves up one room
    // and the full one drops behind every waiting room.
    Send(last, net::RoomListPage{90});
    list = LastList(last);
    ASSERT_TRUE(list);
    EXPECT_EQ(Details(last).page, 24);
    Send(Player("guest"), net::JoinRoom{"room0"});
    Send(watcher, net::RoomListPage{0});
    list = LastList(watcher);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rooms.front().name, "room1");
    EXPECT_EQ(list->rooms.back().name, "room8");
    list = LastList(last);
    ASSERT_TRUE(list) << "the last page changed too";
    EXPECT_EQ(list->rooms.front().name, "room193");
    EXPECT_EQ(list->rooms.back().name, "room0");
    EXPECT_EQ(list->rooms.back().playerCount, 2);

    // Every room a page listed lets a player in (room0 is full already).
    seen.erase(seen.begin());
    EXPECT_TRUE(EveryRoomJoins(seen));
}

}  // namespace
}  // namespace salvo::server
