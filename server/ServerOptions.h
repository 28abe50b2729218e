// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::server {

// Everything salvo-server can be told; the defaults are those of the deployed service, tests
// shorten the times.
struct ServerOptions {
    std::string bindAddress = "0.0.0.0";
    // 0 binds any free port; Server::Port() tells which. The workers of a group bind the ports
    // after it, one each (or free ones after 0).
    std::uint16_t port = net::kDefaultPort;
    // Network loops, each with its own ENet host, rooms and thread (ServerGroup).
    std::size_t workers = 1;
    // Per worker: two players for each of the rooms below; ENet itself stops at 4095 peers per
    // host.
    std::size_t maxPeers = 4000;
    std::size_t maxRooms = 2000;
    // A connected peer must send its hello within this time. ENet rejects a hello that overtakes
    // the handshake's last acknowledgement and resends it after 0.5, 1.5, 3.5 and 7.5 s: a poor
    // link needs the later resends.
    std::chrono::milliseconds helloDeadline{15000};
    // Token bucket per peer: each message takes one token, tokens come back at this rate.
    double messagesPerSecond = 40.0;
    double messageBurst = 200.0;
    // ENet's peer time-out (minimum and maximum, in milliseconds); 0 keeps ENet's own.
    std::uint32_t peerTimeoutMinimumMs = 0;
    std::uint32_t peerTimeoutMaximumMs = 0;
    // How long a shutdown waits for peers to acknowledge their disconnect.
    std::chrono::milliseconds shutdownGrace{1000};
    // Leaderboard requests have a budget of their own: a reader paging through a board or a
    // writer is answered "busy" past it, never disconnected.
    double leaderboardRequestsPerSecond = 20.0;
    double leaderboardBurst = 200.0;
    // Leaderboard jobs waiting for the store beyond this are answered "busy" at once.
    std::size_t maxPendingLeaderboardJobs = 2000;

    // What one address (IP) may hold. Trusted addresses (a proxy in front of the server, the
    // load tool on loopback) have no per-address limits.
    std::vector<std::string> trustedAddresses;
    // What one other address (IP) may hold at once.
    std::size_t maxSessionsPerAddress = 32;
    std::size_t maxRoomsPerAddress = 16;
    // Connection handshakes one address may have under way at once.
    std::size_t maxHandshakesPerAddress = 8;
    // A greeted session in no room that sends nothing for this long is ended.
    std::chrono::milliseconds idleTimeout{10 * 60 * 1000};
    // Joins (and creations) that fail, mostly PIN guesses: a budget per address and per network
    // around it (/24 and /16 for IPv4, /64 and /48 for IPv6), never one for the whole server, so
    // that a crowd elsewhere never slows the players of a network. Past any of them, joins by
    // name are refused with the same answer as a miss. All 11,110 PINs take 15 hours from one
    // address (or one IPv6 /64 at its network's rate, 3 hours) and 1.5 hours from one /16. A
    // trusted address has the address budget per session instead. Private rooms made have
    // budgets of their own at these rates with twice the burst.
    double failedJoinsPerSecondPerAddress = 0.2;
    double failedJoinBurstPerAddress = 10.0;
    double failedJoinsPerSecondPerNetwork = 1.0;
    double failedJoinBurstPerNetwork = 20.0;
    double failedJoinsPerSecondPerWideNetwork = 2.0;
    double failedJoinBurstPerWideNetwork = 40.0;
    // Lobby room lists go out at most this often, however often rooms change.
    std::chrono::milliseconds roomListInterval{500};
    // A peer with more messages than this still queued for it is dropped as too slow.
    std::size_t maxQueuedMessagesPerPeer = 1024;

    // redis://[:PASSWORD@]HOST[:PORT][/DB] of a fleet's shared directory, leaderboards and
    // identities; empty runs the server alone on its SQLite files.
    std::string redisUrl;
    // Where each finished match is kept as a replay, for disputes and tournaments; empty keeps
    // none. The oldest go once the folder holds recordMaxMegabytes.
    std::filesystem::path recordMatchesDir;
    std::uint64_t recordMaxMegabytes = 100;
    // The keys of the fleet's servers (one in hex a line), whose Redis records are taken; the
    // records of any other writer are skipped. Without it only this server's own are.
    std::filesystem::path fleetKeysFile;
    // Redis's password, from the first line of this file rather than the URL (which a process
    // list shows).
    std::filesystem::path redisPasswordFile;
    // For rediss://: the CAs Redis's certificate is checked against (default: the system's).
    std::filesystem::path redisCaFile;
    // The host players reach this server at, which a fleet hands to players it sends here;
    // empty takes the bind address.
    std::string advertiseHost;

    // The TCP port of the WebSocket door (for browsers) of the first worker, the others on the
    // ports after it (or free ones after 0); below 0 opens no door.
    int webSocketPort = -1;

    // ADDRESS:PORT of the HTTP endpoint with /metrics and /healthz; empty serves none.
    std::string metricsAddress;

    // Leaderboards and identities are stored here; empty serves no leaderboards.
    std::filesystem::path dataDir;
};

}  // namespace salvo::server
