// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "LoadClient.h"

#include <enet/enet.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/net/protocol/MessageCodec.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::tools {
namespace {

constexpr const char* kGameVersion = "1";
constexpr const char* kCubeTemplate = "MultiplayerCube";
// A whole fleet, so that a tick is as large as one of a real match.
constexpr const char* kPlacementString = "T11T12T13T14T15B31B32B33B34C55C56C57S71S72S73D99D9A";
// Where the send time rides in a tick: the owner's lot, an int32 like the time in microseconds.
constexpr std::size_t kSendTimeValue = 4;
// The kernel caps it at net.core.rmem_max and wmem_max.
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

std::int32_t MicrosSince(Clock::time_point epoch, Clock::time_point now) {
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now - epoch).count());
}

}  // namespace

std::optional<Recording> Recording::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the recording " + file.string();
        return std::nullopt;
    }
    Recording recording;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int player = -1, tag = -1;
        long long at = -1;
        std::size_t bytes = 0;
        if (!(fields >> player >> at >> tag >> bytes) || player < 0 || player > 1 || at < 0 ||
            bytes == 0 || bytes > net::kMaxPacketBytes) {
            error = file.string() + ":" + std::to_string(number) +
                    ": want 'player ms tag bytes' (player 0 or 1)";
            return std::nullopt;
        }
        // Only the cube's states are replayed; its instantiation is the load's own.
        if (tag != static_cast<int>(net::ClientMessage(net::ObjectState{}).index())) continue;
        recording.players[static_cast<std::size_t>(player)].push_back(
            Message{std::chrono::milliseconds(at), bytes});
        recording.length = std::max(recording.length, std::chrono::milliseconds(at + 1));
    }
    for (auto& messages : recording.players) {
        if (messages.empty()) {
            error = file.string() + ": a player sent no state";
            return std::nullopt;
        }
        std::stable_sort(messages.begin(), messages.end(),
                         [](const Message& a, const Message& b) { return a.at < b.at; });
    }
    return recording;
}

LoadClient::LoadClient(LoadSettings settings)
    : settings_(std::move(settings)),
      tickInterval_(std::chrono::microseconds(
          static_cast<std::int64_t>(1'000'000.0 / settings_.ticksPerSecond))),
      random_(static_cast<std::uint32_t>(settings_.firstRoom) + 1) {}

LoadClient::~LoadClient() {
    if (host_ != nullptr) enet_host_destroy(host_);
}

bool LoadClient::Open(std::string& error) {
    ENetAddress address{};
    if (enet_address_set_host(&address, settings_.host.c_str()) != 0) {
        error = "LoadClient::Open: cannot resolve " + settings_.host;
        return false;
    }
    address.port = settings_.port;
    const std::size_t playerCount = static_cast<std::size_t>(settings_.rooms) * 2;
    host_ = enet_host_create(nullptr, playerCount, net::kChannelCount, 0, 0);
    if (host_ == nullptr) {
        error = "LoadClient::Open: cannot create an ENet host for " + std::to_string(playerCount) +
                " players";
        return false;
    }
    host_->maximumPacketSize = net::kMaxPacketBytes;
    // Hundreds of players behind one socket: ENet's 256 KiB would drop datagrams in bursts.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    serverAddress_ = address.host;
    players_.resize(playerCount);
    for (std::size_t i = 0; i < playerCount; ++i) {
        players_[i].room = settings_.firstRoom + static_cast<int>(i / 2);
        players_[i].creator = i % 2 == 0;
    }
    return true;
}

void LoadClient::ConnectMore(Clock::time_point now) {
    if (nextToConnect_ == players_.size()) return;
    if (!connectingSince_) connectingSince_ = now;
    const double elapsed = std::chrono::duration<double>(now - *connectingSince_).count();
    const auto due = std::min(players_.size(),
                              static_cast<std::size_t>(elapsed * settings_.connectsPerSecond) + 1);
    ENetAddress address{};
    address.host = serverAddress_;
    address.port = settings_.port;
    for (; nextToConnect_ < due; ++nextToConnect_) {
        Player& player = players_[nextToConnect_];
        player.port = settings_.port;
        player.peer = enet_host_connect(host_, &address, net::kChannelCount, 0);
        if (player.peer == nullptr) {
            Lose(player, "ENet could not start connecting");
            continue;
        }
        playerByPeer_[player.peer] = nextToConnect_;
    }
}

void LoadClient::Step(std::chrono::milliseconds timeout) {
    ConnectMore(Clock::now());
    SendTicks(Clock::now());
    ENetEvent event;
    int result = enet_host_service(host_, &event, static_cast<enet_uint32>(timeout.count()));
    for (; result > 0; result = enet_host_check_events(host_, &event)) {
        auto it = playerByPeer_.find(event.peer);
        if (it == playerByPeer_.end()) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            continue;
        }
        Player& player = players_[it->second];
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (!player.moved) ++connected_;
                player.stage = Stage::Greeting;
                Send(player, net::Hello{kGameVersion,
                                        "load" + std::to_string(it->second),
                                        net::Bytes(net::kNonceBytes),
                                        {}});
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                OnPacket(player, {event.packet->data, event.packet->dataLength});
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                Lose(player, event.data == 0
                                 ? "transport time-out"
                                 : "transport disconnect " + std::to_string(event.data));
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    enet_host_flush(host_);
}

void LoadClient::OnPacket(Player& player, std::span<const std::uint8_t> bytes) {
    auto decoded = net::DecodeServerMessage(bytes);
    if (!decoded) {
        // A server that speaks wrongly fails the run rather than skews it quietly.
        Lose(player, "undecodable message: " + decoded.Error());
        return;
    }
    OnMessage(player, decoded.Value());
}

void LoadClient::OnMessage(Player& player, const net::ServerMessage& message) {
    if (std::holds_alternative<net::Welcome>(message)) {
        player.stage = Stage::Lobby;
        if (player.creator) {
            player.stage = Stage::Entering;
            Send(player, net::CreateRoom{RoomName(player.room), false, true, 2});
        } else if (Partner(player).stage >= Stage::InRoom) {
            player.stage = Stage::Entering;
            Send(player, net::JoinRoom{RoomName(player.room)});
        }
    } else if (const auto* joined = std::get_if<net::RoomJoined>(&message)) {
        player.stage = Stage::InRoom;
        player.actor = joined->localActor;
        Player& partner = Partner(player);
        if (player.creator && partner.stage == Stage::Lobby) {
            partner.stage = Stage::Entering;
            Send(partner, net::JoinRoom{RoomName(partner.room)});
        }
        if (!player.creator) {
            ++roomsFilled_;
            StartStreaming(player);
        }
    } else if (std::holds_alternative<net::PlayerEntered>(message)) {
        if (player.creator && player.stage == Stage::InRoom) StartStreaming(player);
    } else if (const auto* state = std::get_if<net::ObjectState>(&message)) {
        if (!measuring_) return;
        const auto* sentAt = state->values.size() > kSendTimeValue
                                 ? std::get_if<std::int32_t>(&state->values[kSendTimeValue])
                                 : nullptr;
        if (sentAt == nullptr) return;
        const std::int32_t now = MicrosSince(settings_.epoch, Clock::now());
        const std::chrono::microseconds latency(now - *sentAt);
        latencies_.Add(latency);
        latenciesByPort_.try_emplace(player.port, PerWorkerHistogram()).first->second.Add(latency);
        ++ticksByPort_[player.port];
        ++ticksReceived_;
        ++player.ticksWhileMeasuring;
    } else if (const auto* redirect = std::get_if<net::Redirect>(&message)) {
        FollowRedirect(player, *redirect);
    } else if (const auto* goodbye = std::get_if<net::Disconnect>(&message)) {
        Lose(player, "disconnected by the server: " + goodbye->message);
    } else if (const auto* failed = std::get_if<net::CreateRoomFailed>(&message)) {
        Lose(player, "create room failed: " + failed->message);
    } else if (const auto* failed = std::get_if<net::JoinRoomFailed>(&message)) {
        Lose(player, "join room failed: " + failed->message);
    }
}

void LoadClient::FollowRedirect(Player& player, const net::Redirect& redirect) {
    // The load runs on loopback: the worker is on the same host, whatever the redirect names.
    if (player.stage != Stage::Entering || player.moved) {
        Lose(player, "a redirect out of turn");
        return;
    }
    playerByPeer_.erase(player.peer);
    enet_peer_disconnect_now(player.peer,
                             static_cast<enet_uint32>(net::DisconnectCause::ClientRequest));
    ENetAddress address{};
    address.host = serverAddress_;
    address.port = redirect.port;
    player.peer = enet_host_connect(host_, &address, net::kChannelCount, 0);
    if (player.peer == nullptr) {
        Lose(player, "ENet could not start connecting to the worker");
        return;
    }
    playerByPeer_[player.peer] = static_cast<std::size_t>(&player - players_.data());
    player.port = redirect.port;
    player.moved = true;
    player.stage = Stage::Connecting;
    ++redirects_;
}

void LoadClient::StartStreaming(Player& player) {
    player.cube = static_cast<std::uint32_t>(player.actor) * net::kObjectIdsPerActor + 1;
    Send(player, net::Instantiate{player.cube, player.actor, kCubeTemplate, {}});
    player.stage = Stage::Streaming;
    // Spread over the interval, as real players do not tick in step.
    std::uniform_int_distribution<std::int64_t> phase(0, tickInterval_.count() - 1);
    player.nextTick = Clock::now() + std::chrono::microseconds(phase(random_));
    if (const Recording* recording = settings_.recording) {
        // Each room joins the recorded match at a moment of its own.
        std::uniform_int_distribution<std::int64_t> from(0, recording->length.count() - 1);
        const std::chrono::milliseconds start(from(random_));
        const auto& messages = recording->players[player.creator ? 0 : 1];
        player.replayStart = Clock::now() - start;
        player.replayNext = static_cast<std::size_t>(
            std::lower_bound(messages.begin(), messages.end(), start,
                             [](const Recording::Message& m, std::chrono::milliseconds at) {
                                 return m.at < at;
                             }) -
            messages.begin());
    }
    ++streaming_;
}

void LoadClient::SendTicks(Clock::time_point now) {
    for (Player& player : players_) {
        if (player.stage != Stage::Streaming) continue;
        if (const Recording* recording = settings_.recording) {
            const auto& messages = recording->players[player.creator ? 0 : 1];
            // A stalled loop sends at most one of what it missed, as the game would.
            bool due = false;
            while (true) {
                if (player.replayNext == messages.size()) {
                    player.replayNext = 0;
                    player.replayStart += recording->length;
                }
                if (player.replayStart + messages[player.replayNext].at > now) break;
                due = true;
                ++player.replayNext;
            }
            if (due) {
                const std::size_t last =
                    player.replayNext == 0 ? messages.size() - 1 : player.replayNext - 1;
                SendState(player, messages[last].bytes);
            }
            continue;
        }
        if (now < player.nextTick) continue;
        // Skip ticks missed by a stalled loop rather than send them in a burst.
        do {
            player.nextTick += tickInterval_;
        } while (player.nextTick <= now);
        SendState(player, 0);
    }
}

void LoadClient::SendState(Player& player, std::size_t bytes) {
    net::ObjectState tick;
    tick.objectId = player.cube;
    const std::int32_t col = static_cast<std::int32_t>(random_() % 10) + 1;
    const std::int32_t row = static_cast<std::int32_t>(random_() % 10) + 1;
    tick.values = {true,
                   std::string(kPlacementString),
                   col,
                   row,
                   MicrosSince(settings_.epoch, Clock::now()),
                   false,
                   false};
    tick.transform = net::Transform{{static_cast<float>(col), static_cast<float>(row), 0.0f}, {}};
    if (bytes != 0) {
        // The recorded size, near enough: the fleet string takes up the difference.
        const std::size_t base =
            net::EncodeClientMessage(tick).size() - std::string(kPlacementString).size();
        std::get<std::string>(tick.values[1]).resize(bytes > base + 8 ? bytes - base : 8, 'T');
    }
    Send(player, tick);
}

std::map<std::uint16_t, LoadClient::WorkerShare> LoadClient::ByWorker() const {
    std::map<std::uint16_t, WorkerShare> shares;
    for (std::size_t i = 0; i + 1 < players_.size(); i += 2) {
        const Player& creator = players_[i];
        const Player& joiner = players_[i + 1];
        if (creator.stage == Stage::Streaming && joiner.stage == Stage::Streaming &&
            creator.ticksWhileMeasuring > 0 && joiner.ticksWhileMeasuring > 0)
            ++shares[creator.port].roomsHeld;
    }
    for (const auto& [port, latencies] : latenciesByPort_) {
        shares[port].latencies.Merge(latencies);
        shares[port].ticks = ticksByPort_.at(port);
    }
    return shares;
}

void LoadClient::Send(Player& player, const net::ClientMessage& message) {
    const net::Bytes bytes = net::EncodeClientMessage(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet == nullptr || enet_peer_send(player.peer, 0, packet) != 0) {
        if (packet != nullptr) enet_packet_destroy(packet);
        Lose(player, "ENet refused a packet");
    }
}

void LoadClient::Lose(Player& player, const std::string& reason) {
    if (player.stage == Stage::Gone) return;
    ++lossReasons_[reason];
    if (player.stage == Stage::Streaming) --streaming_;
    player.stage = Stage::Gone;
    ++lost_;
}

LoadClient::Player& LoadClient::Partner(const Player& player) {
    const std::size_t index = static_cast<std::size_t>(&player - players_.data());
    return players_[index ^ 1];
}

std::string LoadClient::RoomName(int room) const { return "load" + std::to_string(room); }

int LoadClient::RoomsHeld() const {
    int held = 0;
    for (std::size_t i = 0; i + 1 < players_.size(); i += 2) {
        const Player& creator = players_[i];
        const Player& joiner = players_[i + 1];
        if (creator.stage == Stage::Streaming && joiner.stage == Stage::Streaming &&
            creator.ticksWhileMeasuring > 0 && joiner.ticksWhileMeasuring > 0) {
            ++held;
        }
    }
    return held;
}

void LoadClient::Close(std::chrono::milliseconds grace) {
    if (host_ == nullptr) return;
    for (Player& player : players_) {
        if (player.peer != nullptr && player.peer->state == ENET_PEER_STATE_CONNECTED) {
            enet_peer_disconnect(player.peer,
                                 static_cast<enet_uint32>(net::DisconnectCause::ClientRequest));
        }
    }
    const auto deadline = Clock::now() + grace;
    ENetEvent event;
    while (Clock::now() < deadline) {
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
}

}  // namespace salvo::tools
