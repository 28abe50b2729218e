// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/ChildProcess.h"

namespace salvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Services a bare ENet client once; what the server sends it (its challenge) is dropped unread.
ENetEventType Service(ENetHost* client, enet_uint32 waitMs) {
    ENetEvent event;
    if (enet_host_service(client, &event, waitMs) <= 0) return ENET_EVENT_TYPE_NONE;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    return event.type;
}

// The time of day of the first log line holding `text`, in milliseconds, from spdlog's
// "[YYYY-MM-DD HH:MM:SS.mmm]" prefix.
std::optional<long long> LoggedAt(const std::string& log, const std::string& text) {
    const auto at = log.find(text);
    if (at == std::string::npos) return std::nullopt;
    const auto line = log.rfind('\n', at);
    const std::size_t start = line == std::string::npos ? 0 : line + 1;
    int hours = 0, minutes = 0, seconds = 0, millis = 0;
    if (std::sscanf(log.c_str() + start, "[%*d-%*d-%*d %d:%d:%d.%d]", &hours, &minutes, &seconds,
                    &millis) != 4)
        return std::nullopt;
    return ((hours * 60LL + minutes) * 60 + seconds) * 1000 + millis;
}

// A server held up (stopped, swapped out) for longer than its peers' time-out, whose peers went
// away meanwhile without a word, ends their sessions when it resumes: ENet alone would only
// notice once a ping of its own went unanswered for a time-out more.
TEST(ServerStallTest, PeersThatWentQuietDuringAStallAreEndedOnResuming) {
    ASSERT_EQ(enet_initialize(), 0);
    const fs::path dir = fs::temp_directory_path() / ("salvo-stall-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Long enough that the probe's second is told apart from ENet's own time-out, which comes a
    // whole one after the resumption.
    constexpr int kTimeoutMs = 6000;
    SalvoServerProcess server(dir, {"--peer-timeout-ms", std::to_string(kTimeoutMs)});
    ASSERT_TRUE(server.Start()) << server.Log();

    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server.Port();
    auto connect = [&] {
        ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
        EXPECT_NE(client, nullptr);
        ENetPeer* peer = enet_host_connect(client, &address, 2, 0);
        EXPECT_NE(peer, nullptr);
        // A client that waits out the stall (ENet's own would give up after five seconds).
        if (peer != nullptr) enet_peer_timeout(peer, 0, 30000, 30000);
        for (int i = 0; i < 100; ++i)
            if (Service(client, 50) == ENET_EVENT_TYPE_CONNECT) return client;
        ADD_FAILURE() << "no connection";
        return client;
    };
    auto count = [&server](const std::string& text) {
        const std::string log = server.Log();
        int found = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    };
    ENetHost* gone = connect();
    ENetHost* live = connect();
    // The one that stays keeps talking throughout, as a player's game does.
    std::atomic<bool> stop{false}, liveDropped{false};
    std::thread talking([&] {
        while (!stop)
            if (Service(live, 10) == ENET_EVENT_TYPE_DISCONNECT) liveDropped = true;
    });
    // Joined on every way out, a failed assertion's included, so that it reports instead of
    // ending the program.
    struct Join {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Join() {
            stop = true;
            if (thread.joinable()) thread.join();
        }
    } join{stop, talking};
    // The server hears of a peer once it acknowledges, on its next service.
    ASSERT_TRUE(WaitFor(
        [&] {
            Service(gone, 0);
            return count(" connected from ") == 2;
        },
        5s));

    server.Signal(SIGSTOP);
    // Gone while the server cannot hear it, sending nothing: a reset says no goodbye.
    enet_host_destroy(gone);
    std::this_thread::sleep_for(std::chrono::milliseconds(kTimeoutMs + 1000));
    server.Signal(SIGCONT);
    // However slowly a busy machine lets the server come back, the probe's answer is told apart
    // from ENet's own time-out by the server's own clock: a second's probe, not a whole time-out.
    ASSERT_TRUE(WaitFor([&] { return count("disconnected: time-out") >= 1; }, 60s)) << server.Log();
    const std::string log = server.Log();
    const auto probedAt = LoggedAt(log, "resumed after a stall: ");
    const auto endedAt = LoggedAt(log, "disconnected: time-out");
    ASSERT_TRUE(endedAt) << log;
    if (probedAt) {
        EXPECT_LT(*endedAt - *probedAt, kTimeoutMs / 2) << log;
    } else {
        // ENet's own check may come first on resuming, the peer's time-out having run out
        // during the stall: then it ends at the resumption, not a whole time-out after it.
        const auto connectedAt = LoggedAt(log, " connected from ");
        ASSERT_TRUE(connectedAt) << log;
        EXPECT_LT(*endedAt - *connectedAt, kTimeoutMs + 1000 + kTimeoutMs / 2) << log;
    }
    // Well past the probe's second, the live one is still there.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(count("disconnected: "), 1) << server.Log();
    EXPECT_FALSE(liveDropped);
    stop = true;
    talking.join();
    enet_host_destroy(live);
    server.Kill();
    fs::remove_all(dir);
    enet_deinitialize();
}

}  // namespace
}  // namespace salvo::testing
