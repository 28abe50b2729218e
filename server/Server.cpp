#include "Server.h"

#include <enet/enet.h>
#include <spdlog/spdlog.h>

#include <thread>
#include <utility>

#include "LeaderboardDesk.h"
#include "OversizePacket.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::server {
namespace {

// Bounds what one peer may keep ENet buffering for it.
constexpr std::size_t kMaxWaitingBytes = 64 * 1024;
// ENet asks for 256 KiB; thousands of peers that each send a datagram can overflow that within a
// millisecond, and every datagram the kernel drops costs a resend. The kernel caps this at
// net.core.rmem_max and wmem_max.
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

std::string AddressText(const ENetAddress& address) {
    char host[64] = {};
    if (enet_address_get_host_ip(&address, host, sizeof host) != 0) return "?";
    return std::string(host) + ":" + std::to_string(address.port);
}

}  // namespace

thread_local Server* Server::servicing_ = nullptr;

Server::Server(ServerOptions options) : options_(std::move(options)) {}

Server::~Server() { Shutdown(); }

bool Server::Start(std::string& error) {
    // On POSIX systems enet_initialize only checks the platform; there is nothing to undo.
    if (enet_initialize() != 0) {
        error = "Server::Start: ENet could not be initialised";
        return false;
    }
    if (!options_.dataDir.empty()) {
        leaderboards_ = std::make_unique<LeaderboardDesk>(options_.dataDir);
        if (std::string openError = leaderboards_->OpenError(); !openError.empty()) {
            error = "Server::Start: " + openError;
            leaderboards_.reset();
            return false;
        }
    }
    core_ = std::make_unique<ServerCore>(options_, leaderboards_.get());

    ENetAddress address{};
    if (enet_address_set_host(&address, options_.bindAddress.c_str()) != 0) {
        error = "Server::Start: cannot resolve bind address " + options_.bindAddress;
        return false;
    }
    address.port = options_.port;
    host_ = enet_host_create(&address, options_.maxPeers, net::kChannelCount, 0, 0);
    if (host_ == nullptr) {
        error = "Server::Start: cannot bind " + options_.bindAddress + ":" +
                std::to_string(options_.port);
        return false;
    }
    host_->maximumPacketSize = net::kMaxPacketBytes;
    host_->maximumWaitingData = kMaxWaitingBytes;
    host_->intercept = &Server::InterceptDatagram;
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    ENetAddress bound{};
    port_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : options_.port;
    spdlog::info("salvo-server listening on {}:{}{}", options_.bindAddress, port_,
                 leaderboards_ ? ", leaderboards in " + options_.dataDir.string() : "");
    return true;
}

void Server::Poll(std::chrono::milliseconds timeout) {
    if (host_ == nullptr) return;
    ENetEvent event;
    servicing_ = this;
    int result = enet_host_service(host_, &event, static_cast<enet_uint32>(timeout.count()));
    servicing_ = nullptr;
    HandleEvents(result, event);
    EndOversizeSenders();
    core_->CheckDeadlines(ServerCore::Clock::now());
    Flush();
}

int Server::InterceptDatagram(ENetHost* host, ENetEvent*) {
    Server* server = servicing_;
    if (server == nullptr || server->host_ != host) return 0;
    auto oversize = FindOversizePacket({host->receivedData, host->receivedDataLength},
                                       host->maximumPacketSize, host->checksum != nullptr);
    if (!oversize || oversize->peerId >= host->peerCount) return 0;
    // The same test ENet makes before it takes a datagram as the peer's.
    ENetPeer* peer = &host->peers[oversize->peerId];
    if (peer->state == ENET_PEER_STATE_DISCONNECTED || peer->state == ENET_PEER_STATE_ZOMBIE ||
        peer->address.host != host->receivedAddress.host ||
        peer->address.port != host->receivedAddress.port ||
        peer->incomingSessionID != oversize->sessionId) {
        return 0;
    }
    server->oversizeSenders_.push_back(OversizeSender{peer, oversize->announcedBytes});
    // ENet goes on to drop the command itself.
    return 0;
}

void Server::EndOversizeSenders() {
    for (const OversizeSender& sender : std::exchange(oversizeSenders_, {})) {
        auto it = sessionsByPeer_.find(sender.peer);
        if (it != sessionsByPeer_.end()) core_->PacketTooLarge(it->second, sender.bytes);
    }
}

void Server::HandleEvents(int serviceResult, ENetEvent& event) {
    for (int result = serviceResult; result > 0; result = enet_host_check_events(host_, &event)) {
        const auto now = ServerCore::Clock::now();
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const SessionId session = nextSession_++;
                sessionsByPeer_[event.peer] = session;
                peersBySession_[session] = event.peer;
                if (options_.peerTimeoutMinimumMs != 0) {
                    enet_peer_timeout(event.peer, 0, options_.peerTimeoutMinimumMs,
                                      options_.peerTimeoutMaximumMs);
                }
                core_->Connected(session, AddressText(event.peer->address), now);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                auto it = sessionsByPeer_.find(event.peer);
                if (it != sessionsByPeer_.end()) {
                    core_->Received(it->second, {event.packet->data, event.packet->dataLength},
                                    now);
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                auto it = sessionsByPeer_.find(event.peer);
                if (it != sessionsByPeer_.end()) {
                    const auto cause = event.data == 0 ? net::DisconnectCause::Timeout
                                                       : net::DisconnectCause::ClientRequest;
                    core_->Disconnected(it->second, cause);
                    peersBySession_.erase(it->second);
                    sessionsByPeer_.erase(it);
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        // Hands replies to ENet as it goes, so that a burst of events does not pile them up;
        // the flush after the burst sends them, as each flush walks every peer of the host.
        if (event.type == ENET_EVENT_TYPE_RECEIVE) HandOver();
    }
    if (serviceResult < 0) spdlog::error("Server::Poll: enet_host_service failed");
}

void Server::Flush(bool immediately) {
    HandOver(immediately);
    enet_host_flush(host_);
}

void Server::HandOver(bool immediately) {
    for (const ServerCore::Outgoing& out : core_->TakeOutgoing()) {
        auto it = peersBySession_.find(out.to);
        if (it == peersBySession_.end()) continue;
        ENetPacket* packet =
            enet_packet_create(out.bytes->data(), out.bytes->size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet == nullptr || enet_peer_send(it->second, 0, packet) != 0) {
            if (packet != nullptr) enet_packet_destroy(packet);
            spdlog::error("Server::HandOver: could not queue {} bytes for peer {}",
                          out.bytes->size(), out.to);
        }
    }
    for (const ServerCore::Kick& kick : core_->TakeKicks()) {
        auto it = peersBySession_.find(kick.session);
        if (it == peersBySession_.end()) continue;
        if (immediately) {
            // The Disconnect message went out with the flush above; a peer that does not
            // acknowledge it must not hold up the shutdown.
            enet_host_flush(host_);
            enet_peer_disconnect(it->second, static_cast<enet_uint32>(kick.cause));
        } else {
            // Later: the Disconnect message queued above goes out first.
            enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(kick.cause));
        }
        sessionsByPeer_.erase(it->second);
        peersBySession_.erase(it);
    }
}

void Server::Run() {
    constexpr std::chrono::milliseconds kPollInterval{20};
    while (!stopRequested_) Poll(kPollInterval);
    Shutdown();
}

void Server::Shutdown() {
    if (host_ == nullptr) return;
    core_->Shutdown();
    Flush(true);
    const auto deadline = std::chrono::steady_clock::now() + options_.shutdownGrace;
    ENetEvent event;
    while (std::chrono::steady_clock::now() < deadline) {
        bool anyConnected = false;
        for (std::size_t i = 0; i < host_->peerCount; ++i) {
            if (host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED) anyConnected = true;
        }
        if (!anyConnected) break;
        if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }
    enet_host_destroy(host_);
    host_ = nullptr;
    sessionsByPeer_.clear();
    peersBySession_.clear();
    spdlog::info("salvo-server stopped");
}

}  // namespace salvo::server
