#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::server {

// Everything salvo-server can be told; the defaults are those of the deployed service, tests
// shorten the times.
struct ServerOptions {
    std::string bindAddress = "0.0.0.0";
    // 0 binds any free port; Server::Port() tells which.
    std::uint16_t port = net::kDefaultPort;
    // Two players for each of the rooms below; ENet itself stops at 4095 peers per host.
    std::size_t maxPeers = 4000;
    std::size_t maxRooms = 2000;
    // A connected peer must send its hello within this time.
    std::chrono::milliseconds helloDeadline{5000};
    // Token bucket per peer: each message takes one token, tokens come back at this rate.
    double messagesPerSecond = 40.0;
    double messageBurst = 80.0;
    // ENet's peer time-out (minimum and maximum, in milliseconds); 0 keeps ENet's own.
    std::uint32_t peerTimeoutMinimumMs = 0;
    std::uint32_t peerTimeoutMaximumMs = 0;
    // How long a shutdown waits for peers to acknowledge their disconnect.
    std::chrono::milliseconds shutdownGrace{1000};
    // Leaderboards and identities are stored here; empty serves no leaderboards.
    std::filesystem::path dataDir;
};

}  // namespace salvo::server
