// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace salvo::net {

struct ConnectSettings;

// What NetClient's link to the server did.
struct TransportEvent {
    enum class Kind {
        // The link is up; the server speaks first.
        Linked,
        // One message, as the server sent it.
        Received,
        // The link is gone; `data` is the cause the server gave, else 0 (a lost link).
        Closed,
    };
    Kind kind = Kind::Received;
    std::vector<std::uint8_t> bytes;
    std::uint32_t data = 0;
};

// NetClient's reliable, ordered link to salvo-server: ENet over UDP on a desktop, the server's
// WebSocket door in a browser. One link per object, from Open until it is destroyed.
class NetTransport {
public:
    virtual ~NetTransport() = default;

    // Starts linking; false (with the reason) for local reasons only.
    [[nodiscard]] virtual bool Open(const ConnectSettings& settings, std::string& error) = 0;
    // The first event, waiting up to `timeout` for the network; Pending() gives the rest that
    // came with it.
    [[nodiscard]] virtual bool Service(TransportEvent& event,
                                       std::chrono::milliseconds timeout) = 0;
    [[nodiscard]] virtual bool Pending(TransportEvent& event) = 0;
    // Queues a message and sends it now.
    [[nodiscard]] virtual bool Send(std::span<const std::uint8_t> bytes) = 0;
    // Up, and not yet asked to close.
    [[nodiscard]] virtual bool IsLinked() const = 0;
    // Down, closed by either end.
    [[nodiscard]] virtual bool IsClosed() const = 0;
    // Tells the server the cause and closes after what was queued; a Closed event follows.
    virtual void Close(std::uint32_t cause) = 0;
    // Tells the server the cause if it can and drops the link at once: no event follows.
    virtual void Drop(std::uint32_t cause) = 0;
    // Sends what is queued.
    virtual void Flush() {}
};

// The platform's transport: ENet (EnetTransport.cpp) or WebSocket (the web build's).
[[nodiscard]] std::unique_ptr<NetTransport> MakeNetTransport();

}  // namespace salvo::net
