// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "LoopbackFixture.h"
#include "platform/net/protocol/MessageCodec.h"

namespace salvo::server::testing {

// A bare ENet peer that says only what a test tells it to, for what NetClient never does.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t port) {
        // A null address makes a host that accepts no connections; the zeros leave bandwidth
        // unlimited.
        host_ = enet_host_create(nullptr, 1, net::kChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        peer_ = enet_host_connect(host_, &address, net::kChannelCount, 0);
    }
    ~RawPeer() { enet_host_destroy(host_); }

    bool WaitConnected() { return WaitFor(ENET_EVENT_TYPE_CONNECT).has_value(); }

    void Send(const net::Bytes& bytes) {
        enet_peer_send(peer_, 0,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }

    // The disconnect data the server sent, if it disconnected in time.
    std::optional<std::uint32_t> WaitDisconnected() { return WaitFor(ENET_EVENT_TYPE_DISCONNECT); }

    // Waits for a server message of type T; those before it are kept in `received`.
    template <class T>
    bool WaitForMessage() {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t before = received.size();
            WaitFor(ENET_EVENT_TYPE_RECEIVE, 10ms);
            // WaitFor returns after one receive, so when the list has grown its last entry is the
            // message just read. Messages stored by an earlier wait are not looked at again.
            if (received.size() > before && std::holds_alternative<T>(received.back())) return true;
        }
        return false;
    }

    std::vector<net::ServerMessage> received;

private:
    std::optional<std::uint32_t> WaitFor(ENetEventType type,
                                         std::chrono::milliseconds timeout = kWait) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        ENetEvent event;
        while (std::chrono::steady_clock::now() < deadline) {
            // Zero means no event and a negative value an error; both try again until the
            // deadline.
            if (enet_host_service(host_, &event, 10) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                if (auto decoded =
                        net::DecodeServerMessage({event.packet->data, event.packet->dataLength})) {
                    received.push_back(std::move(decoded).Value());
                }
                // A received packet belongs to the caller, so it is freed even when it did not
                // decode.
                enet_packet_destroy(event.packet);
            }
            if (event.type == type) return event.data;
        }
        return std::nullopt;
    }

    ENetHost* host_;
    ENetPeer* peer_;
};

}  // namespace salvo::server::testing
