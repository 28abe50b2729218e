// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <enet/enet.h>

#include "platform/net/NetClient.h"
#include "platform/net/NetTransport.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::net {
namespace {

// Carries one client's link to a server over ENet, through a host that has room for a single peer.
// Open creates both and only starts the handshake; after that the caller has to keep calling
// Service, which moves the network on, and drain what is left with Pending. Both pass ENet's raw
// event to Take, which turns it into a TransportEvent and frees ENet's packet. The state of peer_
// decides how the link ends: Close lets the server acknowledge, Drop does not wait.
class EnetTransport : public NetTransport {
public:
    ~EnetTransport() override {
        // The peer lives inside the host, so this frees both. It tells the server nothing; a
        // goodbye has to go out through Close or Drop first.
        if (host_ != nullptr) enet_host_destroy(host_);
    }

    bool Open(const ConnectSettings& settings, std::string& error) override {
        // On POSIX systems enet_initialize only checks the platform; there is nothing to undo.
        if (enet_initialize() != 0) {
            error = "NetClient::Connect: ENet could not be initialised";
            return false;
        }
        ENetAddress address{};
        if (enet_address_set_host(&address, settings.host.c_str()) != 0) {
            error = "NetClient::Connect: cannot resolve " + settings.host;
            return false;
        }
        address.port = settings.port;
        ENetAddress local{};
        if (!settings.bindAddress.empty() &&
            enet_address_set_host_ip(&local, settings.bindAddress.c_str()) != 0) {
            error = "NetClient::Connect: cannot bind " + settings.bindAddress;
            return false;
        }
        host_ = enet_host_create(settings.bindAddress.empty() ? nullptr : &local, 1, kChannelCount,
                                 0, 0);
        if (host_ == nullptr) {
            error = "NetClient::Connect: cannot create an ENet host";
            return false;
        }
        // enet_host_create sets ENet's default limit, so this has to come after it. Packets above
        // the limit are refused in both directions.
        host_->maximumPacketSize = kMaxPacketBytes;
        peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
        if (peer_ == nullptr) {
            error = "NetClient::Connect: cannot start connecting to " + settings.host;
            return false;
        }
        // The 0 keeps ENet's default retry limit. A zero minimum skips the call, whatever the
        // maximum is.
        if (settings.timeoutMinimumMs != 0)
            enet_peer_timeout(peer_, 0, settings.timeoutMinimumMs, settings.timeoutMaximumMs);
        return true;
    }

    bool Service(TransportEvent& event, std::chrono::milliseconds timeout) override {
        ENetEvent raw;
        return Take(enet_host_service(host_, &raw, static_cast<enet_uint32>(timeout.count())), raw,
                    event);
    }

    bool Pending(TransportEvent& event) override {
        ENetEvent raw;
        return Take(enet_host_check_events(host_, &raw), raw, event);
    }

    bool Send(std::span<const std::uint8_t> bytes) override {
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet == nullptr) return false;
        // ENet owns the packet once it is queued; after a failure it is still ours to free.
        if (enet_peer_send(peer_, 0, packet) != 0) {
            enet_packet_destroy(packet);
            return false;
        }
        // Out now rather than at the next poll: a shot should not wait for the next frame.
        enet_host_flush(host_);
        return true;
    }

    bool IsLinked() const override {
        return peer_ != nullptr && peer_->state == ENET_PEER_STATE_CONNECTED;
    }
    bool IsClosed() const override {
        return peer_ == nullptr || peer_->state == ENET_PEER_STATE_DISCONNECTED;
    }

    void Close(std::uint32_t cause) override {
        // A reset raises no ENet event, so the caller learns of the end from IsClosed.
        if (!IsLinked()) {
            // Not through the handshake yet: nobody to tell.
            enet_peer_reset(peer_);
            return;
        }
        // This takes the peer out of the connected state: IsLinked turns false at once, while
        // IsClosed waits for the link to end.
        enet_peer_disconnect(peer_, cause);
        enet_host_flush(host_);
    }

    void Drop(std::uint32_t cause) override {
        // Either branch leaves the peer disconnected without raising an event, so a second Drop
        // does nothing.
        if (IsLinked())
            enet_peer_disconnect_now(peer_, cause);
        else if (!IsClosed())
            enet_peer_reset(peer_);
    }

    void Flush() override { enet_host_flush(host_); }

private:
    bool Take(int result, ENetEvent& raw, TransportEvent& event) {
        if (result <= 0) return false;
        // NetClient::Poll reuses one event, so the bytes and data of the previous one must go.
        event = {};
        switch (raw.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // ENet's throttle shrinks the reliable window on every loss; everything here is
                // reliable, so on a lossy link the window would close and the match fall ever
                // further behind. Both ends take these values for the connection.
                enet_peer_throttle_configure(peer_, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                             ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
                event.kind = TransportEvent::Kind::Linked;
                return true;
            case ENET_EVENT_TYPE_RECEIVE:
                event.kind = TransportEvent::Kind::Received;
                // Copied because a received packet is ours to free, and the next line does so.
                event.bytes.assign(raw.packet->data, raw.packet->data + raw.packet->dataLength);
                enet_packet_destroy(raw.packet);
                return true;
            case ENET_EVENT_TYPE_DISCONNECT:
                event.kind = TransportEvent::Kind::Closed;
                event.data = raw.data;
                return true;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        return false;
    }

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

}  // namespace

std::unique_ptr<NetTransport> MakeNetTransport() { return std::make_unique<EnetTransport>(); }

}  // namespace salvo::net
