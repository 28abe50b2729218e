// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace salvo::server {

class ServerMetrics;

// Serves the workers' metrics over HTTP on a thread of its own: /metrics in the Prometheus text
// format, /healthz "ok" while every worker's network loop runs (503 once one has stalled).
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

private:
    struct Http;
    const std::vector<const ServerMetrics*> workers_;
    std::unique_ptr<Http> http_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

}  // namespace salvo::server
