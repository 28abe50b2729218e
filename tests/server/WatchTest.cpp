// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Watchers of a match, checked at the wire: two raw players play a scripted match through a real
// server, and what the watchers receive is all they learn.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackFixture.h"
#include "Server.h"
#include "platform/services/store/ReplayShelf.h"
#include "store/TempDir.h"

namespace salvo::server::testing {
namespace {

// Each ship along a row of its own: T on row 1, B on 3, C on 5, S on 7, D on 9.
std::string Fleet() {
    std::string placement;
    const std::pair<char, int> ships[] = {{'T', 5}, {'B', 4}, {'C', 3}, {'S', 3}, {'D', 2}};
    int row = 1;
    for (const auto& [initial, length] : ships) {
        for (int part = 1; part <= length; ++part) {
            char piece[8];
            std::snprintf(piece, sizeof piece, "%c%d%02d%02d,", initial, part, part, row);
            placement += piece;
        }
        row += 2;
    }
    return placement;
}

struct Player {
    std::unique_ptr<TestClient> client;
    std::int32_t actor = 0;
    std::uint32_t cube = 0;

    // The cube's state tick: placed, placement, target, lot, rematch, surrendered; it stands on
    // the square it fires at.
    void Tick(int col, int row) {
        net::ObjectState state;
        state.objectId = cube;
        state.values = {true, Fleet(), col, row, 7, false, false};
        net::Transform at;
        at.position = {static_cast<float>(col), static_cast<float>(row), 0.0f};
        state.transform = at;
        client->Send(state);
    }
};

class WatchTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        ServerOptions options = TestOptions();
        options.recordMatchesDir = records_.Path() / "matches";
        StartServer(options);
        alice_.client = std::make_unique<TestClient>("alice");
        bob_.client = std::make_unique<TestClient>("bob");
        ASSERT_TRUE(alice_.client->Connect(port_));
        ASSERT_TRUE(bob_.client->Connect(port_));
        // A private room: its PIN is its name, and it is listed nowhere.
        const auto created = alice_.client->Create("2468", 2, false, true);
        ASSERT_TRUE(created);
        alice_.actor = created->localActor;
        const auto joined = bob_.client->Join("2468");
        ASSERT_TRUE(joined);
        bob_.actor = joined->localActor;
        for (Player* player : {&alice_, &bob_}) {
            player->cube = static_cast<std::uint32_t>(player->actor) * net::kObjectIdsPerActor + 1;
            player->client->Send(
                net::Instantiate{player->cube, player->actor, "MultiplayerCube", {}});
            player->Tick(0, 0);
        }
        alice_.client->Settle(200ms);
    }

    std::unique_ptr<TestClient> Watcher(const std::string& name) {
        auto watcher = std::make_unique<TestClient>(name);
        EXPECT_TRUE(watcher->Connect(port_));
        watcher->Send(net::WatchRoom{"2468"});
        return watcher;
    }

    store::TempDir records_;
    Player alice_;
    Player bob_;
};

// Everything a watcher gets of a message kind, in order.
template <class T>
std::vector<T> All(TestClient& client) {
    std::vector<T> all;
    while (auto next = client.Next<T>(0ms)) all.push_back(*next);
    return all;
}

TEST_F(WatchTest, WatchersSeeEveryShotInOrderAndTheFleetsOnlyAtTheEnd) {
    auto wendy = Watcher("wendy");
    const auto joined = wendy->Next<net::WatchJoined>();
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->players.size(), 2u);
    EXPECT_EQ(joined->players[0].nickname, "alice");
    EXPECT_EQ(joined->watchers, 1);
    // The players hear that somebody watches.
    const auto count = bob_.client->Next<net::Watchers>();
    ASSERT_TRUE(count);
    EXPECT_EQ(count->count, 1);

    // Alice misses at (10, 10), Bob misses at (10, 9), then Alice sinks the transport on row 1.
    std::vector<net::MatchShot> expected;
    alice_.Tick(10, 10);
    expected.push_back({alice_.actor, 10, 10, false, ""});
    bob_.Tick(10, 9);
    expected.push_back({bob_.actor, 10, 9, false, ""});
    for (int col = 1; col <= 5; ++col) {
        alice_.Tick(col, 1);
        expected.push_back({alice_.actor, col, 1, true, col == 5 ? "T" : ""});
    }
    ASSERT_TRUE(wendy->PollUntil([&] { return wendy->HasSeen<net::MatchShot>(); }));
    wendy->Settle(300ms);

    // A watcher joining mid-match gets the shots so far.
    auto late = Watcher("late");
    ASSERT_TRUE(late->Next<net::WatchJoined>());
    late->Settle(300ms);
    EXPECT_EQ(All<net::MatchShot>(*late), expected);

    // A watcher that sends game state is a forger: it is put out, and the match plays on.
    auto forger = Watcher("forger");
    ASSERT_TRUE(forger->Next<net::WatchJoined>());
    net::ObjectState forged;
    forged.objectId = alice_.cube;
    forged.values = {true, "", 1, 3, 7, false, false};
    forger->Send(forged);
    const auto gone = forger->Next<net::DisconnectedEvent>();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->cause, net::DisconnectCause::ProtocolViolation);

    // Alice sinks the rest: rows 3, 5, 7 and 9.
    const std::pair<int, std::string> rows[] = {{3, "B"}, {5, "C"}, {7, "S"}, {9, "D"}};
    const int lengths[] = {4, 3, 3, 2};
    for (int ship = 0; ship < 4; ++ship)
        for (int col = 1; col <= lengths[ship]; ++col) {
            alice_.Tick(col, rows[ship].first);
            expected.push_back({alice_.actor, col, rows[ship].first, true,
                                col == lengths[ship] ? rows[ship].second : ""});
        }
    const auto over = wendy->Next<net::MatchOver>();
    ASSERT_TRUE(over);
    EXPECT_EQ(over->winnerActor, alice_.actor);
    ASSERT_EQ(over->fleets.size(), 2u);
    for (const net::FleetReveal& fleet : over->fleets) EXPECT_EQ(fleet.placement, Fleet());
    EXPECT_EQ(All<net::MatchShot>(*wendy), expected);
    // Never a player's own state, which carries its fleet.
    EXPECT_FALSE(wendy->HasSeen<net::ObjectState>());
    EXPECT_FALSE(wendy->HasSeen<net::Instantiate>());
    EXPECT_FALSE(late->HasSeen<net::ObjectState>());
    // The players' relay is untouched: Bob still saw every tick of Alice's.
    EXPECT_TRUE(bob_.client->HasSeen<net::ObjectState>());
    EXPECT_TRUE(alice_.client->net.IsConnected());
    EXPECT_TRUE(bob_.client->net.IsConnected());

    // The server kept the match, as the server saw it.
    std::vector<store::ReplayShelf::Entry> kept =
        store::ReplayShelf(records_.Path() / "matches", {}).List("1");
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_TRUE(kept[0].replay) << kept[0].error;
    EXPECT_EQ(kept[0].replay->kind, "server");
    EXPECT_EQ(kept[0].replay->playerName, "alice");
    EXPECT_EQ(kept[0].replay->result, "won");
    EXPECT_EQ(kept[0].replay->shots.size(), expected.size());
    EXPECT_EQ(kept[0].replay->Moves(), 18);
}

TEST_F(WatchTest, ARoomTakesEightWatchersAndAGuessedPinIsRefusedLikeAMiss) {
    std::vector<std::unique_ptr<TestClient>> watchers;
    for (int n = 0; n < 8; ++n) {
        watchers.push_back(Watcher("w" + std::to_string(n)));
        ASSERT_TRUE(watchers.back()->Next<net::WatchJoined>()) << n;
    }
    auto ninth = Watcher("ninth");
    const auto refused = ninth->Next<net::JoinRoomFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, static_cast<std::int32_t>(net::RoomError::Full));
    const auto count = alice_.client->Next<net::Watchers>();
    ASSERT_TRUE(count);

    // Watching by PIN is guessing by PIN: a guesser runs out of its address's budget and is then
    // refused even the right one, while the match goes on for those inside.
    auto guesser = std::make_unique<TestClient>("guesser");
    ASSERT_TRUE(guesser->Connect(port_));
    for (int pin = 1000; pin < 1040; ++pin) {
        guesser->Send(net::WatchRoom{std::to_string(pin)});
        ASSERT_TRUE(guesser->Next<net::JoinRoomFailed>()) << pin;
    }
    guesser->Send(net::WatchRoom{"2468"});
    const auto guessed = guesser->Next<net::JoinRoomFailed>();
    ASSERT_TRUE(guessed);
    EXPECT_EQ(guessed->code, static_cast<std::int32_t>(net::RoomError::NotFound));
    EXPECT_FALSE(guesser->HasSeen<net::WatchJoined>());
    alice_.Tick(10, 10);
    ASSERT_TRUE(watchers[0]->PollUntil([&] { return watchers[0]->HasSeen<net::MatchShot>(); }));
    EXPECT_TRUE(bob_.client->PollUntil([&] { return bob_.client->HasSeen<net::ObjectState>(); }));
}

}  // namespace
}  // namespace salvo::server::testing
