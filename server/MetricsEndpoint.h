// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace salvo::server {

class ServerMetrics;

// Serves the workers' metrics over HTTP on a thread of its own: /metrics in the Prometheus text
// format, /healthz "ok" while every worker's network loop runs (503 once one has stalled).
//
// A listener of its own rather than a library's thread pool: a supervisor restarts a server
// whose health check times out, and a pool is held by whoever connects and trickles. Here one
// thread waits on every connection at once, an address has a few connections at most, and a
// request must be whole within a second; so /healthz answers at once whoever else is connected.
class MetricsEndpoint {
public:
    explicit MetricsEndpoint(std::vector<const ServerMetrics*> workers);
    // Stops serving.
    ~MetricsEndpoint();
    MetricsEndpoint(const MetricsEndpoint&) = delete;
    MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;

    // `where` is ADDRESS:PORT; port 0 takes any free one. On failure `error` says why.
    [[nodiscard]] bool Start(const std::string& where, std::string& error);
    [[nodiscard]] std::uint16_t Port() const { return port_; }
    void Stop();

    // Connections one address may hold at once; more are closed as they come.
    static constexpr std::size_t kMaxConnectionsPerAddress = 4;
    static constexpr std::size_t kMaxConnections = 512;
    // From the connection to the request's last header line.
    static constexpr std::chrono::milliseconds kRequestTimeout{1000};
    static constexpr std::size_t kMaxRequestBytes = 8192;

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        int fd = -1;
        std::string address;
        Clock::time_point since;
        std::string request;
        std::string response;
        std::size_t sent = 0;
    };

    void Serve();
    void Accept();
    // Reads what came; false once the connection is to be closed.
    bool Read(Connection& connection);
    bool Write(Connection& connection);
    std::string Answer(const std::string& request) const;
    void Close(std::size_t index);

    const std::vector<const ServerMetrics*> workers_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::vector<Connection> connections_;
    std::map<std::string, std::size_t> perAddress_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::uint16_t port_ = 0;
};

}  // namespace salvo::server
