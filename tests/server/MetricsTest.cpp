// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackFixture.h"
#include "ServerMetrics.h"

namespace salvo::server::testing {
namespace {

class MetricsTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        ServerOptions options = TestOptions();
        // Port 0 lets the system choose a free port, which MetricsPort then reports.
        options.metricsAddress = "127.0.0.1:0";
        StartServer(options);
        ASSERT_NE(server_->MetricsPort(), 0);
        http_ = std::make_unique<httplib::Client>("127.0.0.1", server_->MetricsPort());
        // Two seconds at most for an answer, so a stuck endpoint fails the test and does not hang
        // it.
        http_->set_read_timeout(2, 0);
    }

    // Without an answer it records a failure and returns an empty text, in which MetricSample
    // finds no series.
    std::string Scrape() {
        const auto response = http_->Get("/metrics");
        if (!response) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(response.error());
            return {};
        }
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->get_header_value("Content-Type"),
                  "text/plain; version=0.0.4; charset=utf-8");
        return response->body;
    }

    // Scrapes until the series reads `value` (the loop publishes its gauges as it goes).
    void ExpectSoon(const std::string& series, double value) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        std::optional<double> seen;
        while (std::chrono::steady_clock::now() < deadline) {
            seen = MetricSample(Scrape(), series);
            // Compares exactly, which suits the whole numbers waited for here. A missing series is
            // an empty optional and never equals a value.
            if (seen == value) return;
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << series << " is " << (seen ? std::to_string(*seen) : "missing") << ", not "
                      << value;
    }

    std::unique_ptr<httplib::Client> http_;
};

// A real HTTP client watches the counters follow two players: connecting, meeting in a room,
// relaying a cube's state, and one of them thrown out for forging the other's.
TEST_F(MetricsTest, CountersFollowWhatThePlayersDo) {
    const auto health = http_->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");
    // Expects zeros and not missing series: an idle server already exposes them.
    ExpectSoon("salvo_sessions{worker=\"0\"}", 0);
    EXPECT_EQ(MetricSample(Scrape(), "salvo_relay_latency_seconds_count{worker=\"0\"}"), 0);

    TestClient owner("ann");
    TestClient peer("bob");
    ASSERT_TRUE(owner.Connect(port_));
    ASSERT_TRUE(peer.Connect(port_));
    ASSERT_TRUE(owner.Create("duel"));
    ASSERT_TRUE(peer.Join("duel"));
    ExpectSoon("salvo_sessions{worker=\"0\"}", 2);
    ExpectSoon("salvo_rooms{worker=\"0\"}", 1);

    net::Instantiate cube;
    // The id and the actor number come from the owner's client, so the server can tell whose cube
    // it is when states for it arrive.
    cube.objectId = owner.net.AllocateObjectId();
    cube.owner = owner.net.LocalActor();
    cube.templateName = "MultiplayerCube";
    owner.Send(cube);
    ASSERT_TRUE(peer.Next<net::Instantiate>());
    net::ObjectState tick;
    tick.objectId = cube.objectId;
    tick.values = {true, std::string("T11T12"), 3, 7, -2000000, false, false};
    for (int i = 0; i < 5; ++i) {
        owner.Send(tick);
        // Waits until bob has each state before ann sends the next, so all five have been relayed
        // when the counters are read.
        ASSERT_TRUE(peer.Next<net::ObjectState>());
    }
    // One Instantiate and five states, each passed on to the one other player, make 6.
    ExpectSoon("salvo_relayed_messages_total{worker=\"0\"}", 6);
    ExpectSoon("salvo_relay_latency_seconds_count{worker=\"0\"}", 6);
    const std::string relayed = Scrape();
    // The last bucket has no upper limit, so it has to equal the count.
    EXPECT_EQ(MetricSample(relayed, "salvo_relay_latency_seconds_bucket{worker=\"0\",le=\"+Inf\"}"),
              6);

    peer.Send(tick);  // bob's state for ann's cube
    // The server answers by closing the sender's connection, which leaves one session.
    ASSERT_TRUE(peer.Next<net::DisconnectedEvent>());
    ExpectSoon("salvo_disconnects_total{worker=\"0\",cause=\"protocol violation\"}", 1);
    ExpectSoon("salvo_sessions{worker=\"0\"}", 1);
    // One scrape serves both checks below, so they describe the same moment.
    const std::string after = Scrape();
    EXPECT_EQ(MetricSample(after, "salvo_relayed_messages_total{worker=\"0\"}"), 6)
        << "the forged state went to nobody";
    // The other cause is listed too and has stayed at zero, so the disconnect was counted under
    // one cause only.
    EXPECT_EQ(MetricSample(after, "salvo_disconnects_total{worker=\"0\",cause=\"time-out\"}"), 0);
    EXPECT_EQ(http_->Get("/nothing-here")->status, 404);
}

// Quick chat goes to the room at most once a second per player: a flood past that is dropped and
// counted, and what else the flooder sends still reaches the room.
TEST_F(MetricsTest, QuickChatPastOneASecondIsDroppedAndCounted) {
    TestClient owner("ann");
    TestClient peer("bob");
    ASSERT_TRUE(owner.Connect(port_));
    ASSERT_TRUE(peer.Connect(port_));
    owner.Send(net::QuickChat{1});  // in no room: nobody to say it to
    ASSERT_TRUE(owner.Create("duel"));
    ASSERT_TRUE(peer.Join("duel"));
    for (std::uint8_t line = 0; line < 10; ++line) owner.Send(net::QuickChat{line});
    const auto first = peer.Next<net::QuickChatFrom>();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (net::QuickChatFrom{owner.net.LocalActor(), 0}));
    ExpectSoon("salvo_dropped_total{worker=\"0\",cause=\"quick chat over one a second\"}", 9);
    ExpectSoon("salvo_dropped_total{worker=\"0\",cause=\"quick chat outside a room\"}", 1);
    peer.Settle(300ms);
    EXPECT_FALSE(peer.HasSeen<net::QuickChatFrom>()) << "only the first of the flood went on";

    net::Instantiate cube;
    cube.objectId = owner.net.AllocateObjectId();
    cube.owner = owner.net.LocalActor();
    cube.templateName = "MultiplayerCube";
    owner.Send(cube);
    EXPECT_TRUE(peer.Next<net::Instantiate>()) << "the flooder's session plays on";
    std::this_thread::sleep_for(1s);
    owner.Send(net::QuickChat{7});
    const auto later = peer.Next<net::QuickChatFrom>();
    ASSERT_TRUE(later) << "a second later the next line goes through";
    EXPECT_EQ(later->phrase, 7);
}

// Slow clients from many addresses, each trickling its request a byte at a time, once held every
// thread that read requests: the health check timed out, and a supervisor would have restarted a
// healthy server. Its answers must come while they trickle; each address keeps a few at most.
TEST_F(MetricsTest, HealthAnswersWhileSlowClientsTrickle) {
    constexpr int kAddresses = 64;
    constexpr int kPerAddress = 4;
    std::atomic<bool> stop{false};
    std::thread trickling([&] {
        struct Slow {
            int fd = -1;
            std::string from;
        };
        std::vector<Slow> slow;
        for (int a = 0; a < kAddresses; ++a)
            for (int c = 0; c < kPerAddress + 2; ++c)
                slow.push_back({-1, "127.0.1." + std::to_string(a + 1)});
        const char request[] = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
        std::size_t step = 0;
        while (!stop) {
            for (Slow& client : slow) {
                if (client.fd < 0) {
                    // Again as soon as the server closes it: the pressure stays.
                    client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in local{AF_INET, 0, {}, {}};
                    inet_pton(AF_INET, client.from.c_str(), &local.sin_addr);
                    ::bind(client.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
                    sockaddr_in to{AF_INET, htons(server_->MetricsPort()), {}, {}};
                    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
                    if (::connect(client.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                        ::close(client.fd);
                        client.fd = -1;
                        continue;
                    }
                }
                // One byte of the request each round, never the end of it.
                if (::send(client.fd, request + step % 20, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                    errno != EAGAIN) {
                    ::close(client.fd);
                    client.fd = -1;
                }
            }
            ++step;
            std::this_thread::sleep_for(200ms);
        }
        for (Slow& client : slow)
            if (client.fd >= 0) ::close(client.fd);
    });
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < 5; ++i) {
        const auto health = http_->Get("/healthz");
        ASSERT_TRUE(health) << "no answer: " << httplib::to_string(health.error());
        EXPECT_EQ(health->status, 200);
        std::this_thread::sleep_for(300ms);
    }
    stop = true;
    trickling.join();
}

// Where the endpoint cannot listen, the server does not start, and says why.
TEST(MetricsEndpointTest, AnAddressItCannotListenOnStopsTheServerWithAReason) {
    ServerOptions taken;
    taken.bindAddress = "127.0.0.1";
    taken.port = 0;
    taken.metricsAddress = "127.0.0.1:0";
    Server first(taken);
    std::string error;
    // Started but never run: the metrics port is already taken after Start, which is all the first
    // case needs.
    ASSERT_TRUE(first.Start(error)) << error;
    struct Case {
        std::string where;
        std::string error;
    };
    // In order: a port in use, no port at all, a port above 65535, digits followed by a letter,
    // and no address before the colon.
    const Case cases[] = {
        {"127.0.0.1:" + std::to_string(first.MetricsPort()), "cannot listen there"},
        {"127.0.0.1", "give ADDRESS:PORT"},
        {"127.0.0.1:70000", "give ADDRESS:PORT"},
        {"127.0.0.1:80x", "give ADDRESS:PORT"},
        {":9100", "give ADDRESS:PORT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ServerOptions options = taken;
        // Everything else is as in the server that did start, and game port 0 cannot collide with
        // it, so the metrics address alone decides the outcome.
        options.metricsAddress = c.where;
        Server server(options);
        std::string why;
        EXPECT_FALSE(server.Start(why));
        EXPECT_NE(why.find(c.error), std::string::npos) << why;
    }
}

// The exposition itself: cumulative latency buckets, escaped causes, a stalled loop unhealthy.
TEST(ServerMetricsTest, HistogramIsCumulativeCausesAreEscapedAndAStallIsUnhealthy) {
    ServerMetrics metrics("7");
    // Three samples chosen to fall between the limits checked below: 50 µs is within 0.0001 s, 3
    // ms is above 0.0025 but within 0.005, and 1 s is above them all. The cumulative counts are
    // therefore 1, 1, 2 and 3.
    metrics.ObserveRelayLatency(std::chrono::microseconds(50));
    metrics.ObserveRelayLatency(std::chrono::milliseconds(3));
    metrics.ObserveRelayLatency(std::chrono::seconds(1));
    metrics.Refused("a \"quoted\"\ncause", 2);
    const std::string text = metrics.Exposition();
    EXPECT_EQ(MetricSample(text, "salvo_relay_latency_seconds_bucket{worker=\"7\",le=\"0.0001\"}"),
              1);
    EXPECT_EQ(MetricSample(text, "salvo_relay_latency_seconds_bucket{worker=\"7\",le=\"0.0025\"}"),
              1);
    EXPECT_EQ(MetricSample(text, "salvo_relay_latency_seconds_bucket{worker=\"7\",le=\"0.005\"}"),
              2);
    EXPECT_EQ(MetricSample(text, "salvo_relay_latency_seconds_bucket{worker=\"7\",le=\"+Inf\"}"),
              3);
    EXPECT_EQ(MetricSample(text, "salvo_relay_latency_seconds_count{worker=\"7\"}"), 3);
    // 0.00005 + 0.003 + 1 = 1.00305 seconds, compared with a tolerance because it is a sum of
    // floating-point values.
    EXPECT_NEAR(*MetricSample(text, "salvo_relay_latency_seconds_sum{worker=\"7\"}"), 1.00305,
                1e-9);
    // In the text the quotes appear as \" and the line break as a backslash and an n, which keeps
    // the sample on a single line.
    EXPECT_EQ(
        MetricSample(text, "salvo_refused_total{worker=\"7\",cause=\"a \\\"quoted\\\"\\ncause\"}"),
        2);

    // The time is passed in, so a stall of 10 seconds against a limit of 5 is tested without
    // waiting for it.
    const auto now = ServerMetrics::Clock::now();
    metrics.Polled(now - std::chrono::seconds(10));
    EXPECT_FALSE(metrics.Healthy(now, std::chrono::seconds(5)));
    metrics.Polled(now);
    EXPECT_TRUE(metrics.Healthy(now, std::chrono::seconds(5)));
}

}  // namespace
}  // namespace salvo::server::testing
