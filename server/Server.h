// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ServerCore.h"
#include "ServerMetrics.h"
#include "ServerOptions.h"
#include "WebSocketDoor.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace salvo::server {

class LeaderboardWorker;
class MetricsEndpoint;

// What makes a Server one worker of several (ServerGroup); a Server alone needs none.
struct WorkerSetup {
    std::size_t index = 0;
    std::shared_ptr<Commons> commons;
    std::shared_ptr<const identity::SigningKey> key;
};

// salvo-server's ENet host around the ServerCore. Start() binds; then either Poll() from the
// owner's loop, or Run() on a thread of its own until RequestStop().
class Server {
public:
    explicit Server(ServerOptions options, std::optional<WorkerSetup> worker = std::nullopt);
    // Shuts down if still running.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the port and opens the stores; on failure `error` says why.
    [[nodiscard]] bool Start(std::string& error);
    // The bound port, also when the options asked for any free one (0).
    std::uint16_t Port() const { return port_; }
    // The WebSocket door's TCP port, 0 without a door.
    std::uint16_t WebSocketPort() const { return door_ != nullptr ? door_->Port() : 0; }

    // Services the network for up to `timeout` and carries out everything that arrived.
    void Poll(std::chrono::milliseconds timeout);
    // Polls until RequestStop(), then shuts down.
    void Run();
    // May be called from any thread.
    void RequestStop() { stopRequested_ = true; }
    // Disconnects every peer with the shutdown cause, waits a little for them, and closes.
    void Shutdown();

    // For the thread that polls.
    const ServerCore& Core() const { return *core_; }
    // Before Run(): the fleet whose directory this worker uses (ServerGroup).
    void SetFleet(Fleet* fleet, std::string advertiseHost) {
        core_->SetFleet(fleet, std::move(advertiseHost));
    }
    // The metrics endpoint's port once started with one, else 0.
    std::uint16_t MetricsPort() const;
    const ServerMetrics& Metrics() const { return metrics_; }

private:
    struct OversizeSender {
        ENetPeer* peer = nullptr;
        std::size_t bytes = 0;
    };

    // ENet's hook for every datagram it receives; it names the host but carries no context.
    static int InterceptDatagram(ENetHost* host, ENetEvent* event);
    // The server whose host this thread is servicing, for InterceptDatagram.
    static thread_local Server* servicing_;

    void HandleEvents(int serviceResult, ENetEvent& event);
    // Carries out what came through the WebSocket door.
    void HandleDoorEvents();
    // Reads away datagrams too long for ENet's buffer, which would each fail a whole service
    // call; returns how many.
    std::size_t DropOversizeDatagrams();
    // Whether a connection request from this datagram's address is one too many.
    bool TooManyHandshakes(ENetHost* host);
    struct PeerCount {
        std::size_t peers = 0;
        std::size_t handshakes = 0;
    };
    // This worker's peers of an address, and how many of them are still shaking hands.
    PeerCount CountPeers(std::uint32_t address) const;
    // Tells the commons this worker's handshakes of the addresses it has reported before.
    void RecountHandshakes(ServerCore::Clock::time_point now);
    void EndOversizeSenders();
    // After the process was held up (stopped, swapped out): asks every peer not heard from
    // since then to answer within a second, so that the gone ones are timed out at once.
    void ProbePeersAfterStall();
    // Gives the peers that answered their own time-outs back.
    void EndProbes();
    struct Probe {
        std::uint32_t limit = 0;
        std::uint32_t minimum = 0;
        std::uint32_t maximum = 0;
        std::uint32_t sentAt = 0;
    };
    // Hands what the core has queued to ENet and ends the sessions it kicked; `immediately`
    // does not wait for the peers to acknowledge what is still in flight.
    void HandOver(bool immediately = false);
    // HandOver(), then sends everything ENet holds.
    void Flush(bool immediately = false);

    ServerOptions options_;
    std::optional<WorkerSetup> worker_;
    ServerMetrics metrics_;
    std::unique_ptr<MetricsEndpoint> metricsEndpoint_;
    std::unique_ptr<LeaderboardWorker> leaderboards_;
    std::unique_ptr<ServerCore> core_;
    ENetHost* host_ = nullptr;
    std::uint16_t port_ = 0;
    SessionId nextSession_ = 1;
    std::unordered_map<ENetPeer*, SessionId> sessionsByPeer_;
    std::unordered_map<SessionId, ENetPeer*> peersBySession_;
    std::vector<OversizeSender> oversizeSenders_;
    std::unique_ptr<WebSocketDoor> door_;
    std::unordered_map<WebSocketDoor::ConnectionId, SessionId> sessionsByConnection_;
    std::unordered_map<SessionId, WebSocketDoor::ConnectionId> connectionsBySession_;
    std::atomic<bool> stopRequested_{false};
    ServerCore::Clock::time_point lastPoll_{};
    // ENet's form of the trusted addresses, which have no per-address limits.
    std::vector<std::uint32_t> trustedHosts_;
    std::shared_ptr<Commons> commons_;
    std::size_t index_ = 0;
    std::unordered_set<std::uint32_t> reportedHandshakes_;
    std::unordered_map<ENetPeer*, Probe> probes_;
    ServerCore::Clock::time_point handshakesCountedAt_{};
};

}  // namespace salvo::server
