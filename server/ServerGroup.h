// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Server.h"
#include "ServerOptions.h"

namespace salvo::server {

class Fleet;
class MetricsEndpoint;

// salvo-server on several cores: one worker (a Server with its own ENet host, rooms and
// thread) per core, so that nothing is locked on the way a relayed message takes. Players
// connect to the first worker's port; a request for a room is sent on to the worker that holds
// rooms of that name (Commons::WorkerFor), so both players of a room meet on one worker.
class ServerGroup {
public:
    explicit ServerGroup(ServerOptions options);
    ~ServerGroup();
    ServerGroup(const ServerGroup&) = delete;
    ServerGroup& operator=(const ServerGroup&) = delete;

    // Binds every worker's port and opens the stores; on failure `error` says why and nothing
    // stays bound.
    [[nodiscard]] bool Start(std::string& error);
    // The port players connect to: the first worker's.
    std::uint16_t Port() const;
    std::vector<std::uint16_t> Ports() const;
    // Each worker's WebSocket door, 0 for none.
    std::vector<std::uint16_t> WebSocketPorts() const;
    std::uint16_t MetricsPort() const;
    std::size_t Workers() const { return workers_.size(); }

    // Runs every worker on a thread of its own until RequestStop(), then shuts them down.
    void Run();
    // May be called from any thread, also from a signal handler.
    void RequestStop() { stopRequested_ = true; }

private:
    ServerOptions options_;
    // Outlives the workers, which release their rooms in it as they shut down.
    std::unique_ptr<Fleet> fleet_;
    std::vector<std::unique_ptr<Server>> workers_;
    std::unique_ptr<MetricsEndpoint> metricsEndpoint_;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace salvo::server
