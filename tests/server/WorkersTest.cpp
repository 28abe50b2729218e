// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Attack.h"
#include "Commons.h"
#include "LoadClient.h"
#include "LoopbackFixture.h"
#include "ServerGroup.h"
#include "platform/identity/Handshake.h"
#include "platform/net/protocol/MessageCodec.h"
#include "support/TestKeys.h"
#include "support/TestPaths.h"

namespace salvo::server::testing {
namespace {

using salvo::testing::TestKey;

constexpr std::size_t kWorkers = 3;

// A room name of the game version "1" that the given worker holds.
std::string NameOnWorker(std::size_t worker, const std::string& stem = "room") {
    const Commons commons(ServerOptions{}, kWorkers);
    for (int i = 0;; ++i) {
        std::string name = stem + std::to_string(i);
        if (commons.WorkerFor("1", name) == worker) return name;
    }
}

// Rooms spread evenly over the workers, whatever their names have in common: every PIN, and the
// load tool's numbered names.
TEST(CommonsTest, RoomNamesSpreadEvenlyOverTheWorkers) {
    for (std::size_t workers : {2u, 4u, 15u}) {
        const Commons commons(ServerOptions{}, workers);
        for (const char* stem : {"", "load"}) {
            std::vector<int> counts(workers);
            const int names = 10000;
            for (int i = 0; i < names; ++i) {
                char pin[16];
                std::snprintf(pin, sizeof pin, "%s%04d", stem, i);
                ++counts[commons.WorkerFor("1", pin)];
            }
            const double even = static_cast<double>(names) / static_cast<double>(workers);
            for (std::size_t w = 0; w < workers; ++w)
                EXPECT_NEAR(counts[w], even, even * 0.15)
                    << workers << " workers, names '" << stem << "…', worker " << w;
        }
    }
}

class WorkersTest : public ::testing::Test {
protected:
    void Start(ServerOptions options = {}) {
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        options.workers = kWorkers;
        options.shutdownGrace = 500ms;
        options.roomListInterval = 50ms;
        options.metricsAddress = "127.0.0.1:0";
        group_ = std::make_unique<ServerGroup>(options);
        std::string error;
        ASSERT_TRUE(group_->Start(error)) << error;
        ASSERT_EQ(group_->Workers(), kWorkers);
        ports_ = group_->Ports();
        thread_ = std::thread([this] { group_->Run(); });
    }

    void TearDown() override {
        if (thread_.joinable()) {
            group_->RequestStop();
            thread_.join();
        }
    }

    std::string Metrics() {
        httplib::Client http("127.0.0.1", group_->MetricsPort());
        const auto response = http.Get("/metrics");
        return response ? response->body : std::string();
    }

    // The sum over the workers of the samples that start with `name` and hold `label`.
    int MetricTotal(std::string_view name, std::string_view label = {}) {
        int total = 0;
        std::istringstream lines(Metrics());
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(name) && line.find(label) != std::string::npos)
                total += std::stoi(line.substr(line.rfind(' ') + 1));
        return total;
    }

    std::unique_ptr<ServerGroup> group_;
    std::thread thread_;
    std::vector<std::uint16_t> ports_;
};

// Both players ask the first worker; the one that holds the name takes them both, and their
// room relays between them as on a server of one worker.
TEST_F(WorkersTest, BothPlayersOfARoomMeetOnTheWorkerThatHoldsItsName) {
    Start();
    const std::string name = NameOnWorker(2);
    TestClient alice("alice"), bob("bob");
    ASSERT_TRUE(alice.Connect(ports_[0]));
    ASSERT_TRUE(bob.Connect(ports_[0]));
    alice.Send(net::CreateRoom{name, false, true, 2});
    ASSERT_TRUE(alice.Next<net::RoomJoined>());
    bob.Send(net::JoinRoom{name});
    const auto joined = bob.Next<net::RoomJoined>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->members.size(), 2u);
    EXPECT_TRUE(alice.Next<net::PlayerEntered>());
    for (TestClient* player : {&alice, &bob}) {
        EXPECT_EQ(player->net.Redirects(), 1);
        EXPECT_EQ(player->net.ServerAddress(), "127.0.0.1:" + std::to_string(ports_[2]));
    }

    alice.Send(net::Instantiate{1001, 1, "MultiplayerCube", {}});
    alice.Send(net::ObjectState{1001, {std::int32_t{7}}, std::nullopt});
    const auto state = bob.Next<net::ObjectState>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->values, std::vector<StreamValue>{std::int32_t{7}});

    // A name the first worker holds stays there.
    TestClient carol("carol");
    ASSERT_TRUE(carol.Connect(ports_[0]));
    carol.Send(net::CreateRoom{NameOnWorker(0), false, true, 2});
    ASSERT_TRUE(carol.Next<net::RoomJoined>());
    EXPECT_EQ(carol.net.Redirects(), 0);

    const std::string metrics = Metrics();
    EXPECT_EQ(MetricSample(metrics, "salvo_redirects_total{worker=\"0\"}"), 2);
    EXPECT_EQ(MetricSample(metrics, "salvo_rooms{worker=\"2\"}"), 1);
    EXPECT_EQ(MetricSample(metrics, "salvo_rooms{worker=\"0\"}"), 1);
    EXPECT_GE(MetricSample(metrics, "salvo_relayed_messages_total{worker=\"2\"}").value_or(0), 2);
}

// A lobby on any worker lists the rooms of all of them, and hears when one goes.
TEST_F(WorkersTest, TheLobbyListsTheRoomsOfEveryWorker) {
    Start();
    std::vector<std::unique_ptr<TestClient>> hosts;
    std::vector<std::string> names;
    for (std::size_t worker = 0; worker < kWorkers; ++worker) {
        names.push_back(NameOnWorker(worker, "open"));
        hosts.push_back(std::make_unique<TestClient>("host" + std::to_string(worker)));
        ASSERT_TRUE(hosts.back()->Connect(ports_[0]));
        hosts.back()->Send(net::CreateRoom{names.back(), true, true, 2});
        ASSERT_TRUE(hosts.back()->Next<net::RoomJoined>());
    }
    auto listed = [](const net::RoomList& list) {
        std::vector<std::string> found;
        for (const net::RoomInfo& room : list.rooms) found.push_back(room.name);
        std::sort(found.begin(), found.end());
        return found;
    };
    TestClient seeker("seeker");
    ASSERT_TRUE(seeker.Connect(ports_[1]));
    seeker.Send(net::JoinLobby{});
    std::vector<std::string> seen;
    for (const auto deadline = std::chrono::steady_clock::now() + kWait;
         seen != names && std::chrono::steady_clock::now() < deadline;)
        if (auto list = seeker.Next<net::RoomList>(100ms)) seen = listed(*list);
    EXPECT_EQ(seen, names);

    hosts[2]->Send(net::LeaveRoom{});
    std::vector<std::string> rest(names.begin(), names.begin() + 2);
    for (const auto deadline = std::chrono::steady_clock::now() + kWait;
         seen != rest && std::chrono::steady_clock::now() < deadline;)
        if (auto list = seeker.Next<net::RoomList>(100ms)) seen = listed(*list);
    EXPECT_EQ(seen, rest);
}

// One address's half-open handshakes are capped on the whole server: spread over every worker's
// port, they once held eight on each.
TEST_F(WorkersTest, HalfOpenHandshakesSpreadOverTheWorkersShareOneCap) {
    ServerOptions options;
    options.maxHandshakesPerAddress = 8;
    Start(options);
    constexpr int kPerPort = 8;
    std::uint32_t connectId = 1;
    for (std::uint16_t port : ports_) {
        tools::RawSender attacker("127.0.0.9", port);
        for (int i = 0; i < kPerPort; ++i) {
            const auto datagram =
                tools::ConnectDatagram(connectId++, static_cast<std::uint16_t>(i));
            attacker.Send(datagram.data(), datagram.size());
        }
    }
    const int beyond = static_cast<int>(kPerPort * ports_.size()) - 8;
    auto refused = [this] {
        return MetricTotal("salvo_refused_total{",
                           "cause=\"connection requests over the per-address limit\"");
    };
    int seen = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + kWait;
         (seen = refused()) < beyond && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(50ms);
    EXPECT_GE(seen, beyond) << "of " << kPerPort * ports_.size() << " handshakes from one address";

    // Another address connects on every port.
    for (std::uint16_t port : ports_) {
        TestClient other("other");
        net::ConnectSettings settings = other.Settings(port);
        settings.bindAddress = "127.0.0.10";
        EXPECT_TRUE(other.Connect(settings)) << port;
    }
}

// The per-address limits hold for the whole server: sessions straight to other workers' ports
// count together, and so do PIN guesses that land on different workers.
TEST_F(WorkersTest, AnAddressGainsNothingBySpreadingOverTheWorkers) {
    ServerOptions options;
    options.maxSessionsPerAddress = 3;
    options.failedJoinBurstPerAddress = 2;
    options.failedJoinsPerSecondPerAddress = 0.01;
    Start(options);
    TestClient host("host"), guesser("guesser"), third("third");
    ASSERT_TRUE(host.Connect(ports_[1]));
    const std::string real = NameOnWorker(1, "real");
    host.Send(net::CreateRoom{real, false, true, 2});
    ASSERT_TRUE(host.Next<net::RoomJoined>());
    ASSERT_TRUE(guesser.Connect(ports_[2]));
    // Each request sent to another worker moves the guesser's session there; the one it left
    // counts against the address until its worker has ended it, which a busy machine takes a
    // while to do. Only then does the next request go, so that the address's three sessions are
    // the host's and the guesser's, never one left behind.
    auto settled = [&] {
        for (const auto deadline = std::chrono::steady_clock::now() + kWait;
             MetricTotal("salvo_sessions{") > 2 && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(20ms);
        return MetricTotal("salvo_sessions{") <= 2;
    };
    for (std::size_t worker : {0u, 2u}) {
        guesser.Send(net::JoinRoom{NameOnWorker(worker, "guess")});
        const auto failed = guesser.Next<net::JoinRoomFailed>();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code, static_cast<std::int32_t>(net::RoomError::NotFound));
        ASSERT_TRUE(settled());
    }
    // Out of guesses: even the room that is there is not found.
    guesser.Send(net::JoinRoom{real});
    const auto refused = guesser.Next<net::JoinRoomFailed>();
    ASSERT_TRUE(refused) << (guesser.HasSeen<net::DisconnectedEvent>() ? "disconnected" : "");
    EXPECT_EQ(refused->message, "no such room");

    // host, guesser (now on worker 1) and one more are three sessions of 127.0.0.1.
    ASSERT_TRUE(settled());
    ASSERT_TRUE(third.Connect(ports_[0]));
    TestClient fourth("fourth");
    std::string error;
    ASSERT_TRUE(fourth.net.Connect(fourth.Settings(ports_[2]), error)) << error;
    const auto ended = fourth.Next<net::DisconnectedEvent>();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->cause, net::DisconnectCause::TooManyFromAddress);
}

// Many rooms over the workers at once, as salvo-load runs them: ten changes a second, then the
// traffic of a recorded real match. Every room is held, on every worker.
TEST_F(WorkersTest, EveryRoomHoldsUnderLoadOnEveryWorker) {
    ServerOptions options;
    options.trustedAddresses = {"127.0.0.1"};
    Start(options);
    std::string error;
    const auto recording = tools::Recording::Load(
        salvo::testing::TestSourceDir() + "/tools/recorded-match.txt", error);
    ASSERT_TRUE(recording) << error;
    for (const tools::Recording* traffic :
         {static_cast<const tools::Recording*>(nullptr), &*recording}) {
        SCOPED_TRACE(traffic ? "recorded match" : "ten changes a second");
        constexpr int kRooms = 45;
        tools::LoadSettings settings;
        settings.port = ports_[0];
        settings.rooms = kRooms;
        settings.connectsPerSecond = 300.0;
        settings.recording = traffic;
        settings.epoch = tools::Clock::now();
        tools::LoadClient load(settings);
        ASSERT_TRUE(load.Open(error)) << error;
        const auto deadline = tools::Clock::now() + 20s;
        while (load.Streaming() + load.Lost() < 2 * kRooms && tools::Clock::now() < deadline)
            load.Step(5ms);
        load.SetMeasuring(true);
        // A recorded cube holds still for up to a second between states.
        for (const auto until = tools::Clock::now() + 2500ms; tools::Clock::now() < until;)
            load.Step(5ms);
        load.SetMeasuring(false);
        for (const auto& [reason, count] : load.LossReasons())
            ADD_FAILURE() << count << " load players lost: " << reason;
        EXPECT_EQ(load.RoomsHeld(), kRooms);
        const auto byWorker = load.ByWorker();
        EXPECT_EQ(byWorker.size(), kWorkers);
        for (const auto& [port, share] : byWorker) EXPECT_GT(share.roomsHeld, 0) << port;
        EXPECT_GT(load.Redirects(), 0);
        load.Close(500ms);
    }
}

// A stand-in server on a thread of its own, with a key of its own: it welcomes properly and
// sends every room request to port `to`, naming its own key.
class RedirectingServer {
public:
    RedirectingServer() : key_(TestKey("redirecting server")) {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        host_ = enet_host_create(&address, 8, net::kChannelCount, 0, 0);
        to = host_->address.port;
        thread_ = std::thread([this] {
            while (!stop_) Serve();
        });
    }
    ~RedirectingServer() {
        stop_ = true;
        thread_.join();
        enet_host_destroy(host_);
    }
    std::uint16_t Port() const { return host_->address.port; }
    net::Bytes Key() const { return net::Bytes(key_->Public().begin(), key_->Public().end()); }

    std::atomic<std::uint16_t> to{0};

private:
    void Serve() {
        ENetEvent event;
        while (enet_host_service(host_, &event, 1) > 0) {
            auto send = [&](const net::ServerMessage& message) {
                const auto bytes = net::EncodeServerMessage(message);
                enet_peer_send(
                    event.peer, 0,
                    enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
            };
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                send(net::Challenge{nonce_, Key()});
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                auto message =
                    net::DecodeClientMessage({event.packet->data, event.packet->dataLength});
                enet_packet_destroy(event.packet);
                if (!message) continue;
                if (const auto* hello = std::get_if<net::Hello>(&message.Value())) {
                    identity::Nonce challenge{};
                    std::copy(nonce_.begin(), nonce_.end(), challenge.begin());
                    const auto signature = key_->Sign(identity::WelcomeTranscript(
                        challenge, key_->Public(), hello->clientNonce, false));
                    send(net::Welcome{false, net::Bytes(signature.begin(), signature.end())});
                } else {
                    send(net::Redirect{"", to.load(), Key()});
                }
            }
        }
    }

    std::shared_ptr<const identity::SigningKey> key_;
    net::Bytes nonce_ = net::Bytes(net::kNonceBytes, 3);
    ENetHost* host_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A redirect hands the session only to a server with the key the redirecting one named, and
// servers that send a request round and round are left after a few hops.
TEST_F(WorkersTest, ARedirectLeadsOnlyToTheKeyItNamesAndNotRoundForever) {
    Start();
    RedirectingServer liar;
    liar.to = ports_[0];
    TestClient ann("ann");
    ASSERT_TRUE(ann.Connect(liar.Port()));
    ann.Send(net::JoinRoom{"1234"});
    auto ended = ann.Next<net::DisconnectedEvent>();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->cause, net::DisconnectCause::UntrustedServer);
    EXPECT_NE(ended->message.find("does not hold the key"), std::string::npos) << ended->message;
    EXPECT_FALSE(ann.HasSeen<net::RoomJoined>());

    liar.to = liar.Port();
    TestClient bob("bob");
    ASSERT_TRUE(bob.Connect(liar.Port()));
    bob.Send(net::CreateRoom{"1234", false, true, 2});
    ended = bob.Next<net::DisconnectedEvent>(kWait * 2);
    ASSERT_TRUE(ended);
    EXPECT_NE(ended->message.find("more than 3 times"), std::string::npos) << ended->message;
    EXPECT_EQ(bob.net.Redirects(), 3);
}

}  // namespace
}  // namespace salvo::server::testing
