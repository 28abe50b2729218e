// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/protocol/Messages.h"

namespace salvo::tools {

// A plain UDP socket that sends from a loopback address of its own to a server on 127.0.0.1.
class RawSender {
public:
    RawSender(const std::string& from, std::uint16_t to);
    ~RawSender();
    RawSender(const RawSender&) = delete;
    RawSender& operator=(const RawSender&) = delete;

    [[nodiscard]] bool Bound() const { return bound_; }
    void Send(const void* data, std::size_t length);

private:
    int fd_ = -1;
    bool bound_ = false;
    std::uint32_t target_ = 0;
    std::uint16_t port_ = 0;
};

// A connection request of ENet's protocol with a connect id of its own, never followed up.
[[nodiscard]] std::vector<std::uint8_t> ConnectDatagram(std::uint32_t connectId,
                                                        std::uint16_t outgoingPeer);

// The attacks salvo-load can run beside its rooms, each from `from`, until `stop` is set or
// `duration` has passed. They return what they sent, for the report.
struct AttackReport {
    std::uint64_t sent = 0;
    std::string what;
    // How the innocent party beside it fared, for the attacks that have one.
    std::string innocent;
};

// Datagrams one byte longer than ENet's buffer, as fast as the socket takes them.
AttackReport FloodOversizeDatagrams(const std::string& from, std::uint16_t port,
                                    const std::atomic<bool>& stop,
                                    std::chrono::milliseconds duration);
// Connection requests with fresh connect ids, never completed.
AttackReport FloodConnectRequests(const std::string& from, std::uint16_t port,
                                  const std::atomic<bool>& stop,
                                  std::chrono::milliseconds duration);
// One session creating and leaving a listed room as fast as its message budget allows, while
// `watchers` sessions sit in the lobby.
AttackReport ChurnTheLobby(const std::string& from, std::uint16_t port, int watchers,
                           const std::atomic<bool>& stop, std::chrono::milliseconds duration);
// `writers` sessions with identities of their own, each writing a score 38 times a second.
AttackReport WriteScores(const std::string& from, std::uint16_t port, int writers,
                         const std::atomic<bool>& stop, std::chrono::milliseconds duration);
// As many sessions from one address as the server lets in, each holding a private room.
AttackReport HoardSessionsAndRooms(const std::string& from, std::uint16_t port, int sessions,
                                   const std::atomic<bool>& stop,
                                   std::chrono::milliseconds duration);
// Hellos whose nicknames would rewrite a log line (C1 controls, bidirectional overrides,
// invalid UTF-8), each over a fresh bare ENet connection.
AttackReport SendHostileNames(const std::string& from, std::uint16_t port,
                              const std::atomic<bool>& stop, std::chrono::milliseconds duration);
// One hello over a bare ENet connection, which the game's own client would refuse to send; the
// server's goodbye, or nothing when none came within `patience`.
std::optional<net::Disconnect> HelloWithName(const std::string& from, std::uint16_t port,
                                             const std::string& nickname,
                                             std::chrono::milliseconds patience);
// Joins of private rooms by PIN, a fresh session every 30 guesses.
AttackReport GuessPins(const std::string& from, std::uint16_t port, const std::atomic<bool>& stop,
                       std::chrono::milliseconds duration);

// 120 addresses, each in a /16 of its own, spending their own guessing budgets, while two friends
// from another network meet by PIN again and again (one creates, the other's creation finds it
// taken and joins).
AttackReport GuessCrowd(std::uint16_t port, const std::atomic<bool>& stop,
                        std::chrono::milliseconds duration);
// Twenty pairs of players behind one address (`from`, which the server trusts, as a proxy)
// starting private games at once, again and again.
AttackReport SharedAddress(const std::string& from, std::uint16_t port,
                           const std::atomic<bool>& stop, std::chrono::milliseconds duration);
// 256 connections from 64 addresses trickling requests into the metrics endpoint a byte at a
// time, while the health check is read from another address.
AttackReport SlowMetrics(std::uint16_t metricsPort, const std::atomic<bool>& stop,
                         std::chrono::milliseconds duration);
// WebSocket upgrades from `from` as fast as the door takes them, each kept open, while a
// browser's player from another address connects and is welcomed, again and again.
AttackReport FloodWebSocketUpgrades(const std::string& from, std::uint16_t doorPort,
                                    const std::atomic<bool>& stop,
                                    std::chrono::milliseconds duration);

}  // namespace salvo::tools
