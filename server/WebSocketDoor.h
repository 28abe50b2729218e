// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/protocol/Messages.h"

namespace salvo::server {

// A worker's second door, for players who cannot send UDP (a browser): WebSocket over TCP, each
// binary message one protocol message, the same bytes an ENet packet carries. Its sockets run on
// a thread of their own; what happens there waits in a list for the worker, which a file
// descriptor wakes, and the worker's sends and closes go back the same way. The worker's core
// judges every message as it judges ENet's: the door only bounds what it must read to get one.
class WebSocketDoor {
public:
    using ConnectionId = std::uint64_t;

    struct Event {
        enum class Kind {
            Connected,     // `address` is HOST:PORT
            Received,      // `bytes` is one message
            TooLarge,      // a message over the size limit, not read
            TooSlow,       // the peer takes nothing: its sends pile up
            Malformed,     // a frame against WebSocket's rules, which the door closed on
            Disconnected,  // the peer left or broke the protocol of WebSocket itself
        };
        Kind kind = Kind::Received;
        ConnectionId connection = 0;
        std::string address;
        net::Bytes bytes;
        std::size_t size = 0;
    };

    struct Limits {
        std::size_t maxMessageBytes = 4096;
        // Sends queued for a peer beyond this are a TooSlow event.
        std::size_t maxQueuedMessages = 1024;
        // Connections at once, as a host has at most so many peers; the next is closed at once.
        std::size_t maxConnections = 4000;
        // Connections of one address still in their HTTP upgrade; the next is closed at once.
        std::size_t maxHandshakesPerAddress = 8;
        // Connections of one address at once, upgraded or not, until each is gone: one address
        // never fills the door for others, even keeping what the server has closed half-open.
        std::size_t maxConnectionsPerAddress = 40;
        // Upgrades one address may begin: a burst, then so many a second.
        double upgradesPerSecondPerAddress = 10.0;
        double upgradeBurstPerAddress = 20.0;
        // The upgrade must be done in this time.
        std::chrono::milliseconds handshakeTimeout{5000};
        // Addresses without the per-address limit.
        std::vector<std::string> trustedAddresses;
    };

    explicit WebSocketDoor(Limits limits);
    // Closes every connection and stops the thread.
    ~WebSocketDoor();
    WebSocketDoor(const WebSocketDoor&) = delete;
    WebSocketDoor& operator=(const WebSocketDoor&) = delete;

    // Listens on ADDRESS and PORT (0: a free one) and starts the thread.
    [[nodiscard]] bool Start(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t Port() const { return port_; }
    // Readable when events wait; TakeEvents() clears it.
    int WakeFd() const { return wakeFd_; }
    std::vector<Event> TakeEvents();
    // How many connections the door refused before their upgrade, since the last call.
    std::size_t TakeRefusedHandshakes();

    // From the worker's thread: a message for the connection, and the end of one (after what
    // was sent before it, with `closeCode` in the close frame).
    void Send(ConnectionId connection, std::shared_ptr<const net::Bytes> bytes);
    void Close(ConnectionId connection, std::uint16_t closeCode);

private:
    struct Impl;
    // Before impl_, which is made with it.
    int wakeFd_ = -1;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

}  // namespace salvo::server
