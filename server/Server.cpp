// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "Server.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "LeaderboardWorker.h"
#include "MetricsEndpoint.h"
#include "OversizePacket.h"
#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/services/store/SecretFile.h"

namespace salvo::server {
namespace {

// A WebSocket close code is this plus the disconnect cause.
constexpr int kWebSocketCloseBase = 4000;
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

Server::Server(ServerOptions options, std::optional<WorkerSetup> worker)
    : options_(std::move(options)),
      worker_(std::move(worker)),
      metrics_(std::to_string(worker_ ? worker_->index : 0)) {}

Server::~Server() { Shutdown(); }

bool Server::Start(std::string& error) {
    // On POSIX systems enet_initialize only checks the platform; there is nothing to undo.
    if (enet_initialize() != 0) {
        error = "Server::Start: ENet could not be initialised";
        return false;
    }
    std::optional<RedisAddress> redis;
    if (!options_.redisUrl.empty()) {
        redis = RedisAddress::Parse(options_.redisUrl, options_.redisPasswordFile,
                                    options_.redisCaFile, error);
        if (!redis) return false;
    }
    if (!options_.dataDir.empty()) {
        leaderboards_ = std::make_unique<LeaderboardWorker>(options_.dataDir, redis);
        if (std::string openError = leaderboards_->OpenError(); !openError.empty()) {
            error = "Server::Start: " + openError;
            leaderboards_.reset();
            return false;
        }
    }
    std::shared_ptr<const identity::SigningKey> key = worker_ ? worker_->key : nullptr;
    if (key == nullptr && !options_.dataDir.empty()) {
        const auto keyFile = store::SecretFile::LoadOrCreate(options_.dataDir /
                                                             store::SecretFile::kServerKeyFileName);
        if (!keyFile.IsValid()) {
            error = "Server::Start: " + keyFile.Error();
            leaderboards_.reset();
            return false;
        }
        key = keyFile.SigningKey();
    }
    auto commons = worker_ ? worker_->commons : std::make_shared<Commons>(options_, 1);
    const std::size_t index = worker_ ? worker_->index : 0;
    commons_ = commons;
    index_ = index;
    core_ =
        std::make_unique<ServerCore>(options_, leaderboards_.get(), std::move(key), commons, index);
    core_->SetMetrics(&metrics_);
    // What players see pinned in their known servers file; a group says it once.
    if (!worker_)
        spdlog::info("server key {}{}", identity::ToHex(core_->PublicKey()),
                     options_.dataDir.empty() ? " (made for this run: no data dir)" : "");

    ENetAddress address{};
    if (enet_address_set_host(&address, options_.bindAddress.c_str()) != 0) {
        error = "Server::Start: cannot resolve bind address " + options_.bindAddress;
        return false;
    }
    address.port = options_.port;
    for (const std::string& trusted : options_.trustedAddresses) {
        ENetAddress resolved{};
        if (enet_address_set_host_ip(&resolved, trusted.c_str()) != 0) {
            error = "Server::Start: " + trusted + " is not an IP address";
            return false;
        }
        trustedHosts_.push_back(resolved.host);
    }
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
    if (!worker_) commons->SetPort(0, port_);
    if (worker_)
        spdlog::info("worker {} on {}:{}", index, options_.bindAddress, port_);
    else
        spdlog::info(
            "salvo-server listening on {}:{}{}", options_.bindAddress, port_,
            leaderboards_ && !redis ? ", leaderboards in " + options_.dataDir.string() : "");
    if (options_.webSocketPort >= 0) {
        WebSocketDoor::Limits limits;
        limits.maxMessageBytes = net::kMaxPacketBytes;
        limits.maxQueuedMessages = options_.maxQueuedMessagesPerPeer;
        limits.maxConnections = options_.maxPeers;
        limits.maxHandshakesPerAddress = options_.maxHandshakesPerAddress;
        limits.maxConnectionsPerAddress =
            options_.maxSessionsPerAddress + options_.maxHandshakesPerAddress;
        limits.trustedAddresses = options_.trustedAddresses;
        door_ = std::make_unique<WebSocketDoor>(limits);
        if (!door_->Start(options_.bindAddress, static_cast<std::uint16_t>(options_.webSocketPort),
                          error)) {
            error = "Server::Start: " + error;
            door_.reset();
            enet_host_destroy(host_);
            host_ = nullptr;
            return false;
        }
        if (!worker_) commons->SetWebSocketPort(0, door_->Port());
        spdlog::info("{}WebSocket door on {}:{}",
                     worker_ ? "worker " + std::to_string(index) + ": " : "", options_.bindAddress,
                     door_->Port());
    }
    // A group serves the metrics of all its workers itself.
    if (!options_.metricsAddress.empty() && !worker_) {
        metricsEndpoint_ =
            std::make_unique<MetricsEndpoint>(std::vector<const ServerMetrics*>{&metrics_});
        std::string metricsError;
        if (!metricsEndpoint_->Start(options_.metricsAddress, metricsError)) {
            error = "Server::Start: " + metricsError;
            metricsEndpoint_.reset();
            enet_host_destroy(host_);
            host_ = nullptr;
            return false;
        }
    }
    return true;
}

void Server::Poll(std::chrono::milliseconds timeout) {
    if (host_ == nullptr) return;
    // A loop held up well past its wait read late: what piled up meanwhile is no burst.
    constexpr auto kStallSlack = std::chrono::milliseconds(100);
    const auto started = ServerCore::Clock::now();
    const bool heldBefore =
        lastPoll_ != ServerCore::Clock::time_point{} && started - lastPoll_ > timeout + kStallSlack;
    if (heldBefore) core_->ForgiveStall(started - lastPoll_ - timeout);

    std::size_t oversize = DropOversizeDatagrams();
    ENetEvent event;
    servicing_ = this;
    int result = 0;
    if (door_ != nullptr) {
        // Whichever door has something wakes the loop; ENet then services without waiting.
        pollfd ready[2] = {{host_->socket, POLLIN, 0}, {door_->WakeFd(), POLLIN, 0}};
        (void)::poll(ready, 2, static_cast<int>(timeout.count()));
        result = enet_host_service(host_, &event, 0);
    } else {
        result = enet_host_service(host_, &event, static_cast<enet_uint32>(timeout.count()));
    }
    // ENet fails the whole call for a datagram too long for its buffer, which it has read
    // away by then: service again at once, a bounded number of times.
    constexpr int kMaxRetries = 64;
    for (int retry = 0; result < 0 && retry < kMaxRetries; ++retry) {
        ++oversize;
        oversize += DropOversizeDatagrams();
        result = enet_host_service(host_, &event, 0);
    }
    servicing_ = nullptr;
    // Held while it waited (stopped, swapped out): the peers may have given up meanwhile.
    const bool stalled = heldBefore || ServerCore::Clock::now() - started > timeout + kStallSlack;
    if (oversize > 0) {
        core_->CountRefusal("datagrams too long for a packet", oversize);
        metrics_.Dropped("datagrams too long for a packet", oversize);
    }
    HandleEvents(result, event);
    EndProbes();
    if (stalled) ProbePeersAfterStall();
    HandleDoorEvents();
    EndOversizeSenders();
    core_->DeliverLeaderboardAnswers();
    core_->DeliverFleetAnswers();
    core_->CheckDeadlines(ServerCore::Clock::now());
    RecountHandshakes(ServerCore::Clock::now());
    // The counts are set before the answers go out: whoever reads them after an answer sees it.
    metrics_.SetSessions(core_->SessionCount());
    metrics_.SetRooms(core_->RoomCount());
    Flush();
    lastPoll_ = ServerCore::Clock::now();
    for (const ServerCore::Clock::time_point read : core_->TakeRelayReadTimes())
        metrics_.ObserveRelayLatency(lastPoll_ - read);
    metrics_.Polled(lastPoll_);
}

std::uint16_t Server::MetricsPort() const {
    return metricsEndpoint_ != nullptr ? metricsEndpoint_->Port() : 0;
}

std::size_t Server::DropOversizeDatagrams() {
    std::size_t dropped = 0;
    std::uint8_t probe[1];
    for (;;) {
        // MSG_TRUNC makes a peek report the datagram's whole length.
        const ssize_t length =
            ::recv(host_->socket, probe, sizeof probe, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (length <= static_cast<ssize_t>(ENET_PROTOCOL_MAXIMUM_MTU)) return dropped;
        (void)::recv(host_->socket, probe, sizeof probe, MSG_TRUNC | MSG_DONTWAIT);
        ++dropped;
    }
}

int Server::InterceptDatagram(ENetHost* host, ENetEvent*) {
    Server* server = servicing_;
    if (server == nullptr || server->host_ != host) return 0;
    // 1 tells ENet to drop the datagram unread.
    if (server->TooManyHandshakes(host)) return 1;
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

bool Server::TooManyHandshakes(ENetHost* host) {
    // A connection request is the only command sent before a peer id is given out.
    const std::size_t length = host->receivedDataLength;
    if (length < 2) return false;
    const std::uint8_t* data = host->receivedData;
    const std::uint16_t header = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
    if ((header & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID) return false;
    std::size_t offset = (header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (host->checksum != nullptr) offset += 4;
    if (length <= offset ||
        (data[offset] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
        return false;
    if (std::find(trustedHosts_.begin(), trustedHosts_.end(), host->receivedAddress.host) !=
        trustedHosts_.end())
        return false;
    const std::uint32_t address = host->receivedAddress.host;
    const PeerCount here = CountPeers(address);
    // The cap is the address's on the whole server: the other workers' ports count too.
    if (here.peers < options_.maxSessionsPerAddress &&
        commons_->TryAddHandshake(index_, address, here.handshakes,
                                  options_.maxHandshakesPerAddress)) {
        reportedHandshakes_.insert(address);
        return false;
    }
    core_->CountRefusal("connection requests over the per-address limit");
    return true;
}

Server::PeerCount Server::CountPeers(std::uint32_t address) const {
    PeerCount count;
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        const ENetPeer& peer = host_->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.address.host != address) continue;
        ++count.peers;
        if (peer.state != ENET_PEER_STATE_CONNECTED &&
            peer.state != ENET_PEER_STATE_DISCONNECT_LATER)
            ++count.handshakes;
    }
    return count;
}

void Server::RecountHandshakes(ServerCore::Clock::time_point now) {
    // Handshakes end inside ENet (done, or timed out) without a word: the counts the other
    // workers read are brought up to date a few times a second.
    constexpr auto kEvery = std::chrono::milliseconds(100);
    if (now - handshakesCountedAt_ < kEvery) return;
    handshakesCountedAt_ = now;
    for (auto it = reportedHandshakes_.begin(); it != reportedHandshakes_.end();) {
        const std::size_t handshakes = CountPeers(*it).handshakes;
        commons_->SetHandshakes(index_, *it, handshakes);
        it = handshakes == 0 ? reportedHandshakes_.erase(it) : std::next(it);
    }
}

void Server::ProbePeersAfterStall() {
    // Peers that went away meanwhile would be timed out only once a ping of ENet's went
    // unanswered for a whole time-out after the resumption. Each peer not heard from since before
    // the stall is pinged now with a short time-out: a live one answers within its round trip,
    // a gone one is timed out by ENet itself, its session ended as any time-out.
    constexpr enet_uint32 kProbeTimeoutMs = 1000;
    int probed = 0;
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        if (peer->state != ENET_PEER_STATE_CONNECTED ||
            ENET_TIME_DIFFERENCE(host_->serviceTime, peer->lastReceiveTime) < kProbeTimeoutMs)
            continue;
        if (probes_.find(peer) == probes_.end())
            probes_[peer] = Probe{peer->timeoutLimit, peer->timeoutMinimum, peer->timeoutMaximum,
                                  host_->serviceTime};
        enet_peer_timeout(peer, peer->timeoutLimit, kProbeTimeoutMs, kProbeTimeoutMs);
        enet_peer_ping(peer);
        ++probed;
    }
    if (probed > 0)
        spdlog::info(
            "resumed after a stall: {} peers not heard from since are asked to answer "
            "within {} ms",
            probed, kProbeTimeoutMs);
}

void Server::EndProbes() {
    for (auto it = probes_.begin(); it != probes_.end();) {
        ENetPeer* peer = it->first;
        const Probe& probe = it->second;
        // ENet marks the time of every acknowledgement it receives.
        const bool answered = ENET_TIME_GREATER_EQUAL(peer->lastReceiveTime, probe.sentAt);
        if (peer->state != ENET_PEER_STATE_CONNECTED) {
            it = probes_.erase(it);
        } else if (answered) {
            it = probes_.erase(it);
        } else {
            ++it;
        }
    }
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
    // Still failing after the retries: a flood of bad datagrams, already counted for the summary.
    if (serviceResult < 0) core_->CountRefusal("network reads that failed");
}

void Server::HandleDoorEvents() {
    if (door_ == nullptr) return;
    if (const std::size_t refused = door_->TakeRefusedHandshakes(); refused > 0)
        core_->CountRefusal("WebSocket connections over the limits of upgrades or connections",
                            refused);
    for (WebSocketDoor::Event& event : door_->TakeEvents()) {
        const auto now = ServerCore::Clock::now();
        if (event.kind == WebSocketDoor::Event::Kind::Connected) {
            const SessionId session = nextSession_++;
            sessionsByConnection_[event.connection] = session;
            connectionsBySession_[session] = event.connection;
            core_->Connected(session, event.address, now, true);
            continue;
        }
        auto it = sessionsByConnection_.find(event.connection);
        if (it == sessionsByConnection_.end()) continue;
        const SessionId session = it->second;
        switch (event.kind) {
            case WebSocketDoor::Event::Kind::Received:
                core_->Received(session, event.bytes, now);
                HandOver();
                break;
            case WebSocketDoor::Event::Kind::TooLarge:
                core_->PacketTooLarge(session, event.size);
                break;
            case WebSocketDoor::Event::Kind::TooSlow:
                core_->TooSlow(session);
                break;
            case WebSocketDoor::Event::Kind::Malformed:
                core_->TransportViolation(session, "a WebSocket frame against the protocol");
                break;
            case WebSocketDoor::Event::Kind::Disconnected:
                core_->Disconnected(session, net::DisconnectCause::ClientRequest);
                connectionsBySession_.erase(session);
                sessionsByConnection_.erase(it);
                break;
            case WebSocketDoor::Event::Kind::Connected:
                break;
        }
    }
}

void Server::Flush(bool immediately) {
    HandOver(immediately);
    enet_host_flush(host_);
}

void Server::HandOver(bool immediately) {
    // One message to many peers (a room list, a relay) is one ENet packet they share; ENet
    // frees it once every peer is done with it.
    const net::Bytes* sharedBytes = nullptr;
    ENetPacket* shared = nullptr;
    auto release = [&] {
        if (shared != nullptr && shared->referenceCount == 0) enet_packet_destroy(shared);
        shared = nullptr;
        sharedBytes = nullptr;
    };
    for (const ServerCore::Outgoing& out : core_->TakeOutgoing()) {
        auto it = peersBySession_.find(out.to);
        if (it == peersBySession_.end()) {
            // The door's thread sends it, sharing the bytes; it tells when a peer takes nothing.
            if (auto door = connectionsBySession_.find(out.to); door != connectionsBySession_.end())
                door_->Send(door->second, out.bytes);
            continue;
        }
        ENetPeer* peer = it->second;
        // Waiting to go out or to be acknowledged: a peer that takes nothing fills both.
        if (enet_list_size(&peer->outgoingCommands) + enet_list_size(&peer->sentReliableCommands) >=
            options_.maxQueuedMessagesPerPeer) {
            core_->TooSlow(out.to);
            continue;
        }
        if (out.bytes.get() != sharedBytes) {
            release();
            shared =
                enet_packet_create(out.bytes->data(), out.bytes->size(), ENET_PACKET_FLAG_RELIABLE);
            sharedBytes = out.bytes.get();
        }
        if (shared == nullptr || enet_peer_send(peer, 0, shared) != 0) {
            spdlog::error("Server::HandOver: could not queue {} bytes for peer {}",
                          out.bytes->size(), out.to);
        }
    }
    release();
    // What TooSlow queued (the goodbye) goes with the next hand-over.
    for (const ServerCore::Kick& kick : core_->TakeKicks()) {
        auto it = peersBySession_.find(kick.session);
        if (it == peersBySession_.end()) {
            if (auto door = connectionsBySession_.find(kick.session);
                door != connectionsBySession_.end()) {
                // WebSocket's codes for an application start at 4000: the cause rides along.
                door_->Close(door->second, static_cast<std::uint16_t>(
                                               kWebSocketCloseBase + static_cast<int>(kick.cause)));
                sessionsByConnection_.erase(door->second);
                connectionsBySession_.erase(door);
            }
            continue;
        }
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
    const bool doorSessions = !connectionsBySession_.empty();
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
    if (door_ != nullptr) {
        // The goodbyes handed to the door go out before it closes what is left.
        if (doorSessions)
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
                options_.shutdownGrace, std::chrono::milliseconds(200)));
        door_.reset();
        sessionsByConnection_.clear();
        connectionsBySession_.clear();
    }
    if (metricsEndpoint_ != nullptr) metricsEndpoint_->Stop();
    if (!worker_) spdlog::info("salvo-server stopped");
}

}  // namespace salvo::server
