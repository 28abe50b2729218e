// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Bounded attacks on a real salvo-server on loopback, each while two-player rooms stream their
// state through it: the rooms keep playing and the attacker alone is refused or dropped. The load
// comes from 127.0.0.1, which the server trusts as the load tool's address; each attacker sends
// from an address of its own in 127.0.0.0/8, so the per-address limits apply to it alone.

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Attack.h"
#include "LoadClient.h"
#include "LoopbackFixture.h"
#include "support/TestKeys.h"

namespace salvo::server::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLoadRooms = 20;

// Two-player rooms streaming 10 ticks a second per player, on a thread of their own.
class LoadRooms {
public:
    explicit LoadRooms(std::uint16_t port) {
        tools::LoadSettings settings;
        settings.port = port;
        settings.rooms = kLoadRooms;
        settings.connectsPerSecond = 200.0;
        settings.epoch = tools::Clock::now();
        client_ = std::make_unique<tools::LoadClient>(settings);
        std::string error;
        opened_ = client_->Open(error);
        EXPECT_TRUE(opened_) << error;
        if (opened_)
            thread_ = std::thread([this] {
                while (!stop_) client_->Step(5ms);
            });
    }
    ~LoadRooms() { Stop(); }

    bool WaitUntilStreaming(std::chrono::seconds patience) {
        const auto deadline = tools::Clock::now() + patience;
        while (client_->Streaming() < 2 * kLoadRooms) {
            if (tools::Clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
        client_->SetMeasuring(true);
        measuringSince_ = tools::Clock::now();
        return true;
    }
    // Stops the load and says how it went: every room held, no player lost.
    void ExpectAllHeld() {
        // A room counts as held once both players received ticks while measuring.
        const auto measured = tools::Clock::now() - measuringSince_;
        if (measured < 1500ms) std::this_thread::sleep_for(1500ms - measured);
        Stop();
        EXPECT_EQ(client_->Lost(), 0);
        for (const auto& [reason, count] : client_->LossReasons())
            ADD_FAILURE() << count << " load players lost: " << reason;
        EXPECT_EQ(client_->RoomsHeld(), kLoadRooms);
        std::printf("load during the attack: %d of %d rooms held, relay p50 %.2f ms, p99 %.2f ms\n",
                    client_->RoomsHeld(), kLoadRooms,
                    client_->Latencies().Percentile(0.5).count() / 1000.0,
                    client_->Latencies().Percentile(0.99).count() / 1000.0);
    }

private:
    void Stop() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
    }

    std::unique_ptr<tools::LoadClient> client_;
    bool opened_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    tools::Clock::time_point measuringSince_ = tools::Clock::now();
};

using tools::ConnectDatagram;
using tools::RawSender;

class AttackTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        log_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(200000);
        spdlog::default_logger()->sinks().push_back(log_);
    }
    void TearDown() override {
        load_.reset();
        StopServer();
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), log_), sinks.end());
        if (!dataDir_.empty()) fs::remove_all(dataDir_);
    }

    static ServerOptions AttackOptions() {
        ServerOptions options = TestOptions();
        options.trustedAddresses = {"127.0.0.1"};
        return options;
    }
    // Starts the server and the load, and waits until every load room streams.
    void StartWithLoad(ServerOptions options = AttackOptions()) {
        StartServer(std::move(options));
        load_ = std::make_unique<LoadRooms>(port_);
        ASSERT_TRUE(load_->WaitUntilStreaming(20s));
    }

    // A client sending from `from`, whose hello has been answered (or refused).
    std::unique_ptr<TestClient> Client(const std::string& from, const std::string& nick,
                                       bool expectWelcome = true) {
        auto client = std::make_unique<TestClient>(nick);
        net::ConnectSettings settings = client->Settings(port_);
        settings.bindAddress = from;
        std::string error;
        EXPECT_TRUE(client->net.Connect(settings, error)) << error;
        if (expectWelcome) EXPECT_TRUE(client->Next<net::ConnectedEvent>()) << nick;
        return client;
    }

    int LogLinesWith(const std::string& text) const {
        int count = 0;
        for (const std::string& line : log_->last_formatted())
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }

    // The sum of the counts the server's refusal lines give for `what` ("N what").
    int LoggedTotal(const std::string& what) const {
        int total = 0;
        const std::regex count("([0-9]+) " + what);
        for (const std::string& line : log_->last_formatted())
            for (std::sregex_iterator it(line.begin(), line.end(), count), end; it != end; ++it)
                total += std::stoi((*it)[1]);
        return total;
    }

    std::unique_ptr<LoadRooms> load_;
    fs::path dataDir_;

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> log_;
};

// Datagrams one byte longer than ENet's buffer each failed a whole service call and logged a line.
TEST_F(AttackTest, OversizeDatagramsAreReadAwayAndSummedUp) {
    StartWithLoad();
    if (HasFatalFailure()) return;
    RawSender attacker("127.0.0.2", port_);
    const std::vector<std::uint8_t> datagram(ENET_PROTOCOL_MAXIMUM_MTU + 1, 0xAB);
    for (int i = 0; i < 3000; ++i) {
        attacker.Send(datagram.data(), datagram.size());
        if (i % 100 == 99) std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(1500ms);
    load_->ExpectAllHeld();
    EXPECT_EQ(LogLinesWith("enet_host_service failed"), 0);
    EXPECT_GE(LogLinesWith("datagrams too long for a packet"), 1);
    EXPECT_LE(LogLinesWith("datagrams too long for a packet"), 3) << "at most a line a second";
}

// Every write is a commit with full sync: on the network thread they held up every room, and the
// backlog read as a burst that got innocent players kicked.
TEST_F(AttackTest, LeaderboardWritersDoNotHoldUpTheRoomsNorGetKicked) {
    dataDir_ = fs::temp_directory_path() / ("salvo-attack-" + std::to_string(::getpid()));
    fs::create_directories(dataDir_);
    ServerOptions options = AttackOptions();
    options.dataDir = dataDir_;
    StartWithLoad(options);
    if (HasFatalFailure()) return;
    std::vector<std::unique_ptr<TestClient>> writers;
    for (int i = 0; i < 20; ++i) {
        auto writer = std::make_unique<TestClient>("writer" + std::to_string(i));
        net::ConnectSettings settings = writer->Settings(port_);
        settings.bindAddress = "127.0.0.3";
        settings.userName = "writer" + std::to_string(i);
        settings.credentials.userKey = salvo::testing::TestKey("secret" + std::to_string(i));
        ASSERT_TRUE(writer->Connect(settings));
        writers.push_back(std::move(writer));
    }
    // 38 writes a second each for three seconds, under the message limit of 40.
    std::uint32_t id = 1;
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        for (auto& writer : writers)
            writer->Send(net::LeaderboardWrite{id, "Easy", 50 * (id % 400), false});
        ++id;
        for (auto& writer : writers) writer->Settle(1ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / 38) - 20ms);
    }
    for (auto& writer : writers) writer->Settle(300ms);
    load_->ExpectAllHeld();
    for (auto& writer : writers) {
        EXPECT_FALSE(writer->HasSeen<net::DisconnectedEvent>());
        EXPECT_TRUE(writer->net.IsConnected());
    }
}

// Every room entry and exit sent the whole list to every lobby member at once.
TEST_F(AttackTest, LobbyChurnReachesTheLobbyAtMostTwiceASecond) {
    StartWithLoad();
    if (HasFatalFailure()) return;
    std::vector<std::unique_ptr<TestClient>> lobby;
    for (int i = 0; i < 20; ++i) {
        lobby.push_back(Client("127.0.0.4", "watcher" + std::to_string(i)));
        lobby.back()->Send(net::JoinLobby{});
        ASSERT_TRUE(lobby.back()->Next<net::LobbyJoined>());
        ASSERT_TRUE(lobby.back()->Next<net::RoomList>());
    }
    auto churner = Client("127.0.0.5", "churner");
    const auto start = std::chrono::steady_clock::now();
    // Each room stands most of the time, so that the lists have a change to carry whenever they
    // go out (one made and removed at once would change nothing a list shows).
    while (std::chrono::steady_clock::now() < start + 3s) {
        churner->Send(net::CreateRoom{"churn", true, true, 2});
        churner->Settle(150ms);
        churner->Send(net::LeaveRoom{});
        churner->Settle(10ms);
        for (auto& watcher : lobby) watcher->Settle(1ms);
    }
    for (auto& watcher : lobby) watcher->Settle(600ms);
    int lists = 0;
    while (lobby.front()->Next<net::RoomList>(10ms)) ++lists;
    EXPECT_GE(lists, 1);
    EXPECT_LE(lists, 9) << "about 35 changes in 3 s, at most one list every 0.5 s";
    load_->ExpectAllHeld();
}

// A peer that takes nothing it is sent is dropped with a cause of its own; the rest hear on.
TEST_F(AttackTest, APeerThatDoesNotKeepUpIsDroppedAlone) {
    ServerOptions options = AttackOptions();
    options.maxQueuedMessagesPerPeer = 32;
    options.roomListInterval = 20ms;
    StartWithLoad(options);
    if (HasFatalFailure()) return;
    auto stuck = Client("127.0.0.4", "stuck");
    stuck->Send(net::JoinLobby{});
    stuck->Settle(100ms);
    auto live = Client("127.0.0.4", "live");
    live->Send(net::JoinLobby{});
    auto churner = Client("127.0.0.5", "churner");
    // `stuck` no longer services its connection from here on; `live` takes its messages all the
    // while, on a thread of its own, however busy the machine.
    std::atomic<bool> churning{true};
    std::thread listener([&] {
        while (churning) live->Settle(10ms);
    });
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < start + 20s &&
           LogLinesWith("too slow to take its messages") == 0) {
        // The room stands for a moment, so that each list carries a change: the lobby sends
        // no list that changed nothing.
        churner->Send(net::CreateRoom{"churn", true, true, 2});
        churner->Settle(30ms);
        churner->Send(net::LeaveRoom{});
        churner->Settle(30ms);
    }
    churning = false;
    listener.join();
    live->Settle(300ms);
    EXPECT_EQ(LogLinesWith("too slow to take its messages"), 1);
    EXPECT_TRUE(live->net.IsConnected());
    EXPECT_FALSE(live->HasSeen<net::DisconnectedEvent>());
    load_->ExpectAllHeld();
}

TEST_F(AttackTest, OneAddressHoldsAtMostItsShareOfSessionsAndRooms) {
    ServerOptions options = AttackOptions();
    options.maxSessionsPerAddress = 12;
    options.maxRoomsPerAddress = 4;
    StartWithLoad(options);
    if (HasFatalFailure()) return;
    // The requests past the address's share are dropped unanswered: they take no peer slot.
    std::vector<std::unique_ptr<TestClient>> hoard;
    for (int i = 0; i < 20; ++i)
        hoard.push_back(Client("127.0.0.6", "hoarder" + std::to_string(i), false));
    // Every handshake is serviced at once, each in turn, until the share is in and the refusals
    // are counted; then a while longer, in which no welcome past the share may come.
    const auto welcomed = [&] {
        int count = 0;
        for (auto& client : hoard)
            if (client->HasSeen<net::ConnectedEvent>()) ++count;
        return count;
    };
    const auto serviceAll = [&] {
        for (auto& client : hoard) client->Settle(1ms);
    };
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline &&
           (welcomed() < 12 || LogLinesWith("connection requests over the per-address limit") == 0))
        serviceAll();
    const auto settle = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < settle) serviceAll();
    EXPECT_EQ(welcomed(), 12);
    EXPECT_GE(LogLinesWith("connection requests over the per-address limit"), 1);

    int created = 0;
    for (std::size_t i = 0; i < hoard.size(); ++i) {
        TestClient* client = hoard[i].get();
        if (!client->HasSeen<net::ConnectedEvent>() || !client->net.IsConnected()) continue;
        client->Send(net::CreateRoom{"hoard" + std::to_string(i), false, true, 2});
        EXPECT_TRUE(client->PollUntil(
            [&] {
                return client->HasSeen<net::RoomJoined>() ||
                       client->HasSeen<net::CreateRoomFailed>();
            },
            10s));
        if (client->HasSeen<net::RoomJoined>()) ++created;
    }
    EXPECT_EQ(created, 4);

    // Somebody else still gets in and opens a room.
    auto newcomer = Client("127.0.0.7", "newcomer");
    EXPECT_TRUE(newcomer->Create("fresh"));
    load_->ExpectAllHeld();
}

TEST_F(AttackTest, HalfOpenHandshakesFromOneAddressAreBounded) {
    ServerOptions options = AttackOptions();
    options.maxPeers = 2 * kLoadRooms + 40;
    StartWithLoad(options);
    if (HasFatalFailure()) return;
    RawSender attacker("127.0.0.9", port_);
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        const auto datagram = ConnectDatagram(random(), static_cast<std::uint16_t>(i % 4000));
        attacker.Send(datagram.data(), datagram.size());
        if (i % 200 == 199) std::this_thread::sleep_for(20ms);
    }
    // Had each request taken a peer slot, the few left over would be gone by now.
    for (int i = 0; i < 8; ++i) {
        auto newcomer = Client("127.0.0.10", "newcomer" + std::to_string(i));
        EXPECT_TRUE(newcomer->net.IsConnected());
    }
    std::this_thread::sleep_for(1100ms);
    EXPECT_GE(LogLinesWith("connection requests over the per-address limit"), 1);
    EXPECT_LE(LogLinesWith("connection requests over the per-address limit"), 3);
    load_->ExpectAllHeld();
}

TEST_F(AttackTest, AnIdleSessionOutsideARoomIsEnded) {
    ServerOptions options = AttackOptions();
    options.idleTimeout = 1500ms;
    StartWithLoad(options);
    if (HasFatalFailure()) return;
    auto idle = Client("127.0.0.11", "idler");
    auto gone = idle->Next<net::DisconnectedEvent>(5s);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->cause, net::DisconnectCause::Idle);
    // The load's players sit in rooms and send ticks: none of them was idle.
    load_->ExpectAllHeld();
}

// One client with a fresh session every 30 guesses once went through all 11,110 PINs in a second.
TEST_F(AttackTest, PinGuessesGetOneAnswerAndRunOutOfBudget) {
    StartWithLoad();
    if (HasFatalFailure()) return;
    auto host = Client("127.0.0.12", "host");
    ASSERT_TRUE(host->Create("9999", 2, false));
    auto filled = Client("127.0.0.12", "filled");
    ASSERT_TRUE(filled->Create("0042", 1, false));  // a private room that is full

    std::optional<net::JoinRoomFailed> first;
    int guesses = 0;
    for (int session = 0; session < 7; ++session) {
        auto attacker = Client("127.0.0.13", "guesser" + std::to_string(session));
        for (int i = 0; i < 30; ++i, ++guesses) {
            char pin[8];
            std::snprintf(pin, sizeof pin, "%04d", guesses);
            attacker->Send(net::JoinRoom{pin});
            auto answer = attacker->Next<net::JoinRoomFailed>(10s);
            ASSERT_TRUE(answer) << pin;
            if (!first) first = answer;
            EXPECT_EQ(answer->code, first->code) << pin << " answered differently";
            EXPECT_EQ(answer->message, first->message) << pin << " answered differently";
        }
        EXPECT_FALSE(attacker->HasSeen<net::RoomJoined>());
    }
    // Past the budget even the right PIN is refused, with the same answer.
    auto lucky = Client("127.0.0.13", "lucky");
    lucky->Send(net::JoinRoom{"9999"});
    auto answer = lucky->Next<net::JoinRoomFailed>(10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->message, first->message);
    EXPECT_EQ(LogLinesWith("could not join"), 0) << "no line per guess";

    // The player who was given the PIN still joins.
    // From another network: the guesser has spent its own network's budget too.
    auto guest = Client("127.1.0.14", "guest");
    EXPECT_TRUE(guest->Join("9999"));
    load_->ExpectAllHeld();
}

TEST_F(AttackTest, OneMemberCannotUseUpTheRoomsObjects) {
    StartServer(AttackOptions());
    auto greedy = Client("127.0.0.15", "greedy");
    auto fair = Client("127.0.0.16", "fair");
    auto room = greedy->Create("objects");
    ASSERT_TRUE(room);
    auto joined = fair->Join("objects");
    ASSERT_TRUE(joined);
    const std::uint32_t greedyBase =
        static_cast<std::uint32_t>(room->localActor) * net::kObjectIdsPerActor + 1;
    for (std::uint32_t i = 0; i < net::kMaxObjectsPerRoom / 2; ++i)
        greedy->Send(net::Instantiate{greedyBase + i, room->localActor, "MultiplayerCube", {}});
    greedy->Settle(200ms);
    EXPECT_TRUE(greedy->net.IsConnected()) << "its own share is allowed";
    greedy->Send(net::Instantiate{greedyBase + 100, room->localActor, "MultiplayerCube", {}});
    auto gone = greedy->Next<net::DisconnectedEvent>(2s);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->cause, net::DisconnectCause::ProtocolViolation);

    const std::uint32_t fairBase =
        static_cast<std::uint32_t>(joined->localActor) * net::kObjectIdsPerActor + 1;
    fair->Send(net::Instantiate{fairBase, joined->localActor, "MultiplayerCube", {}});
    fair->Settle(300ms);
    EXPECT_TRUE(fair->net.IsConnected());
    EXPECT_FALSE(fair->HasSeen<net::DisconnectedEvent>());
}

TEST_F(AttackTest, NamesThatWouldRewriteTheLogAreRefusedAndPeerTextIsEscaped) {
    StartServer(AttackOptions());
    const struct {
        std::string nickname;
        const char* cause;
    } names[] = {
        {"csi\x9b"
         "2J",
         "not valid UTF-8"},
        {"c1\xc2\x9b"
         "2J",
         "control character"},
        {"rtl\xe2\x80\xae"
         "gnp.exe",
         "bidirectional"},
        {"bad\xff\xfe", "not valid UTF-8"},
        {"overlong\xc0\xaf", "not valid UTF-8"},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.cause);
        const auto refusal = tools::HelloWithName("127.0.0.17", port_, name.nickname, 2s);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->cause, net::DisconnectCause::ProtocolViolation);
        EXPECT_NE(refusal->message.find(name.cause), std::string::npos) << refusal->message;
    }
    auto quoting = Client("127.0.0.18", "it's me");
    ASSERT_TRUE(quoting->Create("a\"b'c\\d"));
    EXPECT_GE(LogLinesWith("'it\\'s me'"), 1);
    EXPECT_GE(LogLinesWith("'a\\\"b\\'c\\\\d'"), 1);
    for (const std::string& line : std::vector<std::string>{"\xe2\x80\xae", "\x9b", "\xff"})
        EXPECT_EQ(LogLinesWith(line), 0);
}

// Two friends' way into a private game: the first creates the PIN's room, the second's creation
// finds it taken and joins it. Spends nothing from any guessing budget when it gets in.
void MeetByPin(TestClient& first, TestClient& second, const std::string& pin) {
    ASSERT_TRUE(first.Create(pin, 2, false)) << pin;
    second.Send(net::CreateRoom{pin, false, true, 2});
    ASSERT_TRUE(second.Next<net::CreateRoomFailed>()) << pin;
    EXPECT_TRUE(second.Join(pin)) << pin;
}

// 120 addresses, each within its own budget, once emptied a budget the whole server shared: from
// then on every join by name failed for everyone.
TEST_F(AttackTest, ACrowdSpendingItsOwnBudgetsLeavesFriendsMeetingByPin) {
    StartWithLoad();
    if (HasFatalFailure()) return;
    constexpr int kCrowd = 120;
    constexpr int kGuessesEach = 5;
    std::vector<std::unique_ptr<TestClient>> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        // Each in a network of its own.
        crowd.push_back(
            Client("127." + std::to_string(10 + i) + ".0.1", "crowd" + std::to_string(i)));
        for (int guess = 0; guess < kGuessesEach; ++guess)
            crowd.back()->Send(net::JoinRoom{std::to_string(1000 + i * kGuessesEach + guess)});
    }
    for (auto& guesser : crowd)
        for (int guess = 0; guess < kGuessesEach; ++guess)
            ASSERT_TRUE(guesser->Next<net::JoinRoomFailed>(10s));

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        auto alice = Client("127.200.0.1", "alice");
        auto bob = Client("127.200.0.2", "bob");
        MeetByPin(*alice, *bob, std::to_string(4300 + round));
    }
    load_->ExpectAllHeld();
}

// A private room made says its PIN was free: creating and leaving one PIN after another walked
// through every PIN at the message rate, past the guessing budget.
TEST_F(AttackTest, MakingPrivateRoomsOneAfterAnotherSpendsTheGuessingBudget) {
    StartServer(AttackOptions());
    auto prober = Client("127.90.0.1", "prober");
    int made = 0;
    std::optional<net::CreateRoomFailed> refused;
    for (int pin = 0; pin < 60 && !refused; ++pin) {
        prober->Send(net::CreateRoom{std::to_string(7000 + pin), false, true, 2});
        if (prober->Next<net::RoomJoined>(2s)) {
            ++made;
            prober->Send(net::LeaveRoom{});
        } else {
            refused = prober->Next<net::CreateRoomFailed>(2s);
        }
    }
    ASSERT_TRUE(refused) << made << " private rooms made in a row";
    EXPECT_EQ(refused->code, static_cast<std::int32_t>(net::RoomError::TooManyRooms));
    EXPECT_LE(made, 25);
    // Another network's player still makes a private room and a friend joins it.
    auto alice = Client("127.91.0.1", "alice");
    auto bob = Client("127.91.0.2", "bob");
    MeetByPin(*alice, *bob, "8080");
}

// Players behind one address (a NAT, a campus, a proxy the server trusts) start their games at
// once; the address's budget once let 1 of 20 pairs meet.
TEST_F(AttackTest, TwentyPairsBehindOneTrustedAddressAllMeet) {
    ServerOptions options = AttackOptions();
    options.trustedAddresses.push_back("127.0.0.50");
    StartServer(std::move(options));
    constexpr int kPairs = 20;
    std::vector<std::unique_ptr<TestClient>> first, second;
    for (int i = 0; i < kPairs; ++i) {
        first.push_back(Client("127.0.0.50", "first" + std::to_string(i)));
        second.push_back(Client("127.0.0.50", "second" + std::to_string(i)));
    }
    auto pin = [](int i) { return std::to_string(6000 + i); };
    for (int i = 0; i < kPairs; ++i) first[i]->Send(net::CreateRoom{pin(i), false, true, 2});
    for (int i = 0; i < kPairs; ++i) ASSERT_TRUE(first[i]->Next<net::RoomJoined>()) << pin(i);
    for (int i = 0; i < kPairs; ++i) second[i]->Send(net::CreateRoom{pin(i), false, true, 2});
    for (int i = 0; i < kPairs; ++i)
        ASSERT_TRUE(second[i]->Next<net::CreateRoomFailed>()) << pin(i);
    for (int i = 0; i < kPairs; ++i) second[i]->Send(net::JoinRoom{pin(i)});
    int met = 0;
    for (int i = 0; i < kPairs; ++i) met += second[i]->Next<net::RoomJoined>().has_value();
    EXPECT_EQ(met, kPairs);
}

// Guessing stays slow from one network: addresses of one /16, each in a /24 of its own and
// within its own budget, share the /16's budget (a burst of 40 and 2 a second), so that every PIN
// takes more than an hour from there. A player of another network still gets in.
TEST_F(AttackTest, GuessesFromOneWideNetworkShareItsBudget) {
    StartWithLoad();
    if (HasFatalFailure()) return;
    auto host = Client("127.0.0.60", "host");
    ASSERT_TRUE(host->Create("2468", 2, false));
    constexpr int kAddresses = 25;
    constexpr int kGuessesEach = 8;
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<TestClient>> guessers;
    for (int i = 0; i < kAddresses; ++i) {
        guessers.push_back(
            Client("127.77." + std::to_string(i) + ".1", "guesser" + std::to_string(i)));
        for (int guess = 0; guess < kGuessesEach; ++guess)
            guessers.back()->Send(net::JoinRoom{std::to_string(100 + i * kGuessesEach + guess)});
    }
    for (auto& guesser : guessers)
        for (int guess = 0; guess < kGuessesEach; ++guess)
            ASSERT_TRUE(guesser->Next<net::JoinRoomFailed>(10s));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    // The server sums its refusals once a second.
    constexpr int kGuesses = kAddresses * kGuessesEach;
    const int allowed = 40 + static_cast<int>(2 * seconds) + 2;
    const std::string pastBudget = "joins by name past the guessing budget";
    EXPECT_TRUE(host->PollUntil([&] { return LoggedTotal(pastBudget) >= kGuesses - allowed; }, 10s))
        << LoggedTotal(pastBudget) << " of " << kGuesses << " guesses refused in " << seconds
        << " s";

    auto guest = Client("127.78.0.1", "guest");
    EXPECT_TRUE(guest->Join("2468"));
    load_->ExpectAllHeld();
}

}  // namespace
}  // namespace salvo::server::testing
