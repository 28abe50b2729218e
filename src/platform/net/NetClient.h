// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/ClientHandshake.h"
#include "platform/net/protocol/Messages.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::net {

class NetTransport;

struct ConnectSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = kDefaultPort;
    std::string gameVersion;
    std::string nickname;
    // The player's name, which leaderboard writes need; given only with a key.
    std::optional<std::string> userName;
    ClientCredentials credentials;
    // ENet's peer time-out in milliseconds; 0 keeps ENet's own (5 s to 30 s).
    std::uint32_t timeoutMinimumMs = 0;
    std::uint32_t timeoutMaximumMs = 0;
    // The local address to send from; empty lets the system choose.
    std::string bindAddress;
    // A file that gets a line for each message sent in a room: the monotonic clock in
    // milliseconds, the message's tag and its size in bytes. Load tests replay such records.
    std::string trafficTrace;
};

// The server has welcomed the session: rooms and lobby may be used.
struct ConnectedEvent {};

// The session is over; after this event the client is disconnected and may connect again.
struct DisconnectedEvent {
    DisconnectCause cause = DisconnectCause::Timeout;
    std::string message;
    // Set when the session was refused because the server's key is not the pinned one.
    std::optional<ChangedServerIdentity> changedIdentity{};
};

// A packet from the server that did not decode; it was dropped.
struct MessageRejectedEvent {
    std::string error;
};

// The server sent the room request on to another (host:port); the session moved there and the
// request follows it. The answer comes as if from the first server.
struct RedirectedEvent {
    std::string to;
};

using NetEvent = std::variant<ConnectedEvent, DisconnectedEvent, MessageRejectedEvent,
                              RedirectedEvent, ServerMessage>;

// The game's connection to salvo-server (ENet, or the WebSocket door in a browser), free of
// the engine. Nothing runs behind the caller's back: Poll() services the network and returns
// what happened, in order, on the calling thread. The client also keeps what it has learnt of its
// room (actor, master client, members) so the networking seam can answer its queries. A server that
// holds the room asked for elsewhere redirects the client: it moves its session there and asks
// again, and the caller sees only the answer.
class NetClient {
public:
    enum class State { Disconnected, Connecting, Connected, Disconnecting };

    NetClient();
    // Drops the connection without waiting.
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // Starts connecting; the hello answers the server's challenge, and ConnectedEvent follows a
    // welcome that proves the server's key (pinned on first use). Fails at once only for local
    // reasons (already connected, bad address, settings outside the protocol's bounds).
    [[nodiscard]] bool Connect(const ConnectSettings& settings, std::string& error);
    // How often this client has been redirected since it connected.
    int Redirects() const { return redirects_; }
    // Queues a message, reliable and in order. Refuses messages the server would take as a
    // protocol violation (outside the bounds), and anything before the welcome.
    [[nodiscard]] bool Send(const ClientMessage& message, std::string* error = nullptr);
    // Asks the server to end the session; DisconnectedEvent with the client-request cause
    // follows from Poll().
    void Disconnect();
    // Services the network, waiting up to `timeout` for the first event.
    std::vector<NetEvent> Poll(std::chrono::milliseconds timeout = std::chrono::milliseconds{0});

    State GetState() const { return state_; }
    bool IsConnected() const { return state_ == State::Connected; }
    const std::string& Nickname() const { return settings_.nickname; }
    const std::string& GameVersion() const { return settings_.gameVersion; }
    // The server owns to the identity's name: writes are allowed.
    bool IsVerified() const { return IsConnected() && verified_; }
    // The server's address as keys are pinned under it: host:port, [v6]:port.
    std::string ServerAddress() const;

    bool InRoom() const { return localActor_ != 0; }
    // In a room as a watcher: no actor, no objects of its own.
    bool Watching() const { return watching_; }
    const std::string& RoomName() const { return roomName_; }
    std::int32_t LocalActor() const { return localActor_; }
    std::int32_t MasterActor() const { return masterActor_; }
    bool IsMasterClient() const { return InRoom() && localActor_ == masterActor_; }
    // Members of the room by actor number, this client included.
    const std::map<std::int32_t, Member>& Members() const { return members_; }
    // A fresh id for a networked object this client creates in its room; 0 when not in a room
    // or when its range is used up.
    std::uint32_t AllocateObjectId();

    // Sends bytes as they are, for tools and tests that speak the protocol wrongly on purpose.
    bool SendRaw(std::span<const std::uint8_t> bytes);

private:
    void OnHandshake(const ServerMessage& message, std::vector<NetEvent>& events);
    void OnPacket(std::span<const std::uint8_t> bytes, std::vector<NetEvent>& events);
    void OnTransportDisconnected(std::uint32_t data, std::vector<NetEvent>& events);
    void FollowRedirect(const Redirect& redirect, std::vector<NetEvent>& events);
    [[nodiscard]] bool Open(const ConnectSettings& settings, Bytes expectedServerKey,
                            std::string& error);
    void Track(const ServerMessage& message);
    void ForgetRoom();
    void Close();
    bool Queue(std::span<const std::uint8_t> bytes);

    ConnectSettings settings_;
    std::ofstream trace_;
    State state_ = State::Disconnected;
    std::unique_ptr<NetTransport> transport_;
    std::chrono::steady_clock::time_point disconnectDeadline_;
    std::chrono::steady_clock::time_point connectDeadline_;
    std::optional<net::Disconnect> announcedDisconnect_;
    std::optional<ClientHandshake> handshake_;
    bool verified_ = false;
    // The room request not yet answered, asked again where a redirect leads.
    std::optional<ClientMessage> roomRequest_;
    // A redirected session is being set up: its welcome is not news to the caller.
    bool redirecting_ = false;
    int redirects_ = 0;
    int redirectsForRequest_ = 0;

    std::string roomName_;
    std::int32_t localActor_ = 0;
    bool watching_ = false;
    std::int32_t masterActor_ = 0;
    std::map<std::int32_t, Member> members_;
    std::uint32_t nextObjectIndex_ = 1;
};

}  // namespace salvo::net
