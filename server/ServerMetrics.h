// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include "platform/net/protocol/Messages.h"

namespace salvo::server {

// What a salvo-server worker has done, written by its network loop and read by the metrics
// endpoint's thread: plain counts are atomics; the few kept by a cause named in words sit
// behind a lock, as they change rarely.
class ServerMetrics {
public:
    using Clock = std::chrono::steady_clock;

    // The relay latency buckets' upper bounds, in seconds.
    static constexpr std::array<double, 11> kLatencyBounds{
        0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25};

    explicit ServerMetrics(std::string worker = "0") : worker_(std::move(worker)) {}
    ServerMetrics(const ServerMetrics&) = delete;
    ServerMetrics& operator=(const ServerMetrics&) = delete;

    void SetSessions(std::size_t count) { sessions_ = count; }
    void SetRooms(std::size_t count) { rooms_ = count; }
    // A message from one member to the others of its room (state, instantiation, destruction).
    void Relayed() { ++relayed_; }
    // A room request sent on to the worker or server holding the room.
    void Redirected() { ++redirects_; }
    void Refused(const std::string& cause, std::size_t count = 1);
    // Messages and datagrams the server read and threw away.
    void Dropped(const std::string& cause, std::size_t count = 1);
    void Disconnected(net::DisconnectCause cause);
    void LeaderboardRead() { ++leaderboardReads_; }
    void LeaderboardWrite() { ++leaderboardWrites_; }
    // From the moment a relayed message was read to the moment it went to the network.
    void ObserveRelayLatency(Clock::duration latency);
    // The network loop has just run: what the health check looks at.
    void Polled(Clock::time_point now) { lastPoll_ = now.time_since_epoch().count(); }

    // The Prometheus text exposition of everything above.
    [[nodiscard]] std::string Exposition() const;
    // The same for every worker of a server, each family once.
    [[nodiscard]] static std::string Exposition(std::span<const ServerMetrics* const> workers);
    // Whether the network loop ran within `silence` of now.
    [[nodiscard]] bool Healthy(Clock::time_point now, Clock::duration silence) const;

private:
    const std::string worker_;
    std::atomic<std::uint64_t> sessions_{0};
    std::atomic<std::uint64_t> rooms_{0};
    std::atomic<std::uint64_t> relayed_{0};
    std::atomic<std::uint64_t> redirects_{0};
    std::atomic<std::uint64_t> leaderboardReads_{0};
    std::atomic<std::uint64_t> leaderboardWrites_{0};
    std::array<std::atomic<std::uint64_t>, net::kLastDisconnectCause + 1> disconnects_{};
    // One more bucket than bounds: +Inf.
    std::array<std::atomic<std::uint64_t>, kLatencyBounds.size() + 1> latency_{};
    std::atomic<std::uint64_t> latencyCount_{0};
    std::atomic<std::uint64_t> latencyNanoseconds_{0};
    std::atomic<Clock::rep> lastPoll_{Clock::now().time_since_epoch().count()};
    mutable std::mutex mutex_;
    std::map<std::string, std::uint64_t> refused_;
    std::map<std::string, std::uint64_t> dropped_;
};

}  // namespace salvo::server
