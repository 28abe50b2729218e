// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/NetClient.h"

#include <utility>

#include "platform/net/NetTransport.h"
#include "platform/net/protocol/MessageCodec.h"

namespace salvo::net {
namespace {

// How long a requested disconnect waits for the server's acknowledgement.
constexpr std::chrono::milliseconds kDisconnectGrace{1000};
// How long the handshake may take. ENet alone gives up on a server that never answers only when
// its peer time-out runs out (30 s by default); a handshake lost this many times over is no link
// to play on.
constexpr std::chrono::seconds kConnectPatience{10};
// Servers that send a request on and on are not followed for ever: a fleet needs one hop, a
// directory that changed under a request a second.
constexpr int kMaxRedirectsPerRequest = 3;

// The number comes off the wire, so it is checked before the cast: one above the last known cause
// would name no enumerator and is reported as a protocol violation instead.
DisconnectCause CauseFromData(std::uint32_t data) {
    return data <= kLastDisconnectCause ? static_cast<DisconnectCause>(data)
                                        : DisconnectCause::ProtocolViolation;
}

}  // namespace

// Defined here and not in the header because transport_ points to a type that is only declared
// there; the unique_ptr needs the full NetTransport to destroy it.
NetClient::NetClient() = default;

NetClient::~NetClient() {
    if (transport_ && state_ != State::Disconnected)
        transport_->Drop(static_cast<std::uint32_t>(DisconnectCause::ClientRequest));
    Close();
}

// Checks what can be checked locally, then leaves the work to Open. True means only that
// connecting has begun: the handshake advances inside Poll, which also reports its result.
bool NetClient::Connect(const ConnectSettings& settings, std::string& error) {
    if (state_ != State::Disconnected) {
        error = "NetClient::Connect: already connected or connecting";
        return false;
    }
    // Unequal answers mean that just one of the two was given: a name without a key compares true
    // with false and is refused.
    if (settings.userName.has_value() != (settings.credentials.userKey != nullptr)) {
        error = "NetClient::Connect: a user name needs a key and a key a user name";
        return false;
    }
    // The hello's shape with stand-ins for what the challenge decides, to check its bounds now.
    Hello sample{settings.gameVersion, settings.nickname, Bytes(kNonceBytes), std::nullopt};
    if (settings.userName) {
        sample.identity =
            HelloIdentity{*settings.userName, Bytes(kKeyBytes), Bytes(kSignatureBytes)};
    }
    if (auto check = DecodeClientMessage(EncodeClientMessage(sample)); !check) {
        error = "NetClient::Connect: " + check.Error();
        return false;
    }
    // Reset here and not in Open, which FollowRedirect also uses: the count has to survive each
    // hop.
    redirects_ = 0;
    // A trace that is already open stays in use for later connections. If the file cannot be
    // opened, connecting goes on without a trace.
    if (!settings.trafficTrace.empty() && !trace_.is_open())
        trace_.open(settings.trafficTrace, std::ios::app);
    return Open(settings, {}, error);
}

// Shared by Connect and FollowRedirect. On failure it leaves the client Disconnected with
// settings_ unchanged; on success the handshake waits for the server's challenge.
bool NetClient::Open(const ConnectSettings& settings, Bytes expectedServerKey, std::string& error) {
    transport_ = MakeNetTransport();
    if (!transport_->Open(settings, error)) {
        Close();
        return false;
    }
    // Must come before the handshake is built, because ServerAddress() reads settings_.
    settings_ = settings;
    // Close keeps the last goodbye, and OnPacket ignores everything while one is set, so a new
    // session would stay deaf without this.
    announcedDisconnect_.reset();
    handshake_.emplace(settings.gameVersion, settings.nickname, settings.userName,
                       settings.credentials, ServerAddress(), std::move(expectedServerKey));
    verified_ = false;
    state_ = State::Connecting;
    connectDeadline_ = std::chrono::steady_clock::now() + kConnectPatience;
    return true;
}

bool NetClient::Send(const ClientMessage& message, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error != nullptr) *error = "NetClient::Send: " + std::move(reason);
        return false;
    };
    if (state_ != State::Connected) return fail("not connected");
    const Bytes bytes = EncodeClientMessage(message);
    // Decoding our own bytes is cheap at these sizes and checks every bound the server checks.
    if (auto check = DecodeClientMessage(bytes); !check) return fail(check.Error());
    if (!Queue(bytes)) return fail("the link refused the message");
    if (trace_.is_open() && InRoom()) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // A line such as "5000 3 20" is a message sent at 5000 ms on the steady clock, with
        // variant index 3 and 20 encoded bytes.
        trace_ << std::chrono::duration_cast<std::chrono::milliseconds>(now).count() << ' '
               << message.index() << ' ' << bytes.size() << '\n';
    }
    // Kept only once the link has taken the message, so that FollowRedirect can ask again
    // elsewhere. A newer request replaces an unanswered one and starts its own count of hops.
    if (std::holds_alternative<CreateRoom>(message) || std::holds_alternative<JoinRoom>(message) ||
        std::holds_alternative<WatchRoom>(message)) {
        roomRequest_ = message;
        redirectsForRequest_ = 0;
    }
    return true;
}

// Works during the handshake too, as soon as the link is up. It bypasses the codec check, the
// trace and the record of the room request that Send keeps.
bool NetClient::SendRaw(std::span<const std::uint8_t> bytes) {
    if (state_ != State::Connected && state_ != State::Connecting) return false;
    if (!transport_ || !transport_->IsLinked()) return false;
    return Queue(bytes);
}

bool NetClient::Queue(std::span<const std::uint8_t> bytes) { return transport_->Send(bytes); }

// Only starts the goodbye; the caller has to go on polling until Poll closes the session. A
// repeated call returns early and so does not push the deadline back.
void NetClient::Disconnect() {
    if (state_ == State::Disconnected || state_ == State::Disconnecting) return;
    transport_->Close(static_cast<std::uint32_t>(DisconnectCause::ClientRequest));
    state_ = State::Disconnecting;
    disconnectDeadline_ = std::chrono::steady_clock::now() + kDisconnectGrace;
}

// Waits at most once, in Service, then drains the rest with Pending. The deadlines are checked
// only here and after the drain, so a welcome that has already arrived still counts when the time
// is up.
std::vector<NetEvent> NetClient::Poll(std::chrono::milliseconds timeout) {
    std::vector<NetEvent> events;
    if (!transport_) return events;
    TransportEvent event;
    bool got = transport_->Service(event, timeout);
    while (got && transport_) {
        switch (event.kind) {
            case TransportEvent::Kind::Linked:
                // The server speaks first, with its challenge.
                break;
            case TransportEvent::Kind::Received:
                // The bytes belong to the local event and not to the transport, so they stay valid
                // when a handler destroys the transport.
                OnPacket(event.bytes, events);
                break;
            case TransportEvent::Kind::Closed:
                OnTransportDisconnected(event.data, events);
                break;
        }
        // A handler may have closed the session, or replaced the transport while following a
        // redirect. In the second case the loop goes on with the new link.
        if (!transport_) break;
        got = transport_->Pending(event);
    }
    // Open sets a new deadline for each hop, so a redirected session gets its full 10 s again.
    if (transport_ && state_ == State::Connecting &&
        std::chrono::steady_clock::now() >= connectDeadline_) {
        transport_->Drop(static_cast<std::uint32_t>(DisconnectCause::Timeout));
        Close();
        events.push_back(DisconnectedEvent{
            DisconnectCause::Timeout,
            "no answer from the server within " + std::to_string(kConnectPatience.count()) + " s"});
    }
    // Ends a requested disconnect when no Closed event did: the link was reset before the
    // handshake was through, or the server stayed silent for 1000 ms.
    if (transport_ && state_ == State::Disconnecting &&
        (transport_->IsClosed() || std::chrono::steady_clock::now() >= disconnectDeadline_)) {
        OnTransportDisconnected(static_cast<std::uint32_t>(DisconnectCause::ClientRequest), events);
    }
    if (transport_) transport_->Flush();
    return events;
}

std::string NetClient::ServerAddress() const {
    // Only an IPv6 address holds a colon: "::1" with port 7000 becomes "[::1]:7000", while
    // "localhost" gives "localhost:7000".
    const bool v6 = settings_.host.find(':') != std::string::npos;
    return (v6 ? "[" + settings_.host + "]" : settings_.host) + ":" +
           std::to_string(settings_.port);
}

void NetClient::OnHandshake(const ServerMessage& message, std::vector<NetEvent>& events) {
    if (state_ != State::Connecting || !handshake_) {
        events.push_back(MessageRejectedEvent{"a handshake message after the handshake"});
        return;
    }
    auto step = handshake_->OnMessage(message);
    switch (step.outcome) {
        case ClientHandshake::Outcome::Reply:
            if (!Queue(EncodeClientMessage(*step.reply))) {
                events.push_back(
                    DisconnectedEvent{DisconnectCause::ClientRequest, "could not send hello"});
                transport_->Drop(static_cast<std::uint32_t>(DisconnectCause::ClientRequest));
                Close();
            }
            return;
        case ClientHandshake::Outcome::Connected:
            // Read before the reset, which destroys the handshake that knows it.
            verified_ = handshake_->Verified();
            handshake_.reset();
            state_ = State::Connected;
            // After a redirect the room request goes out again and the caller gets no second
            // ConnectedEvent. The request stays stored until it is answered, so this server may
            // redirect it too.
            if (std::exchange(redirecting_, false) && roomRequest_) {
                if (!Queue(EncodeClientMessage(*roomRequest_))) {
                    events.push_back(DisconnectedEvent{DisconnectCause::ClientRequest,
                                                       "could not ask the server for the room"});
                    transport_->Drop(static_cast<std::uint32_t>(DisconnectCause::ClientRequest));
                    Close();
                }
                return;
            }
            events.push_back(ConnectedEvent{});
            return;
        case ClientHandshake::Outcome::Refused:
            transport_->Drop(static_cast<std::uint32_t>(DisconnectCause::ClientRequest));
            Close();
            events.push_back(DisconnectedEvent{DisconnectCause::UntrustedServer,
                                               std::move(step.message),
                                               std::move(step.changedIdentity)});
            return;
        case ClientHandshake::Outcome::Ignored:
            events.push_back(MessageRejectedEvent{"a handshake message out of turn"});
            return;
    }
}

void NetClient::OnPacket(std::span<const std::uint8_t> bytes, std::vector<NetEvent>& events) {
    // After the server's goodbye nothing it sends counts: the session is over.
    if (state_ == State::Disconnecting || announcedDisconnect_) return;
    auto decoded = DecodeServerMessage(bytes);
    if (!decoded) {
        events.push_back(MessageRejectedEvent{decoded.Error()});
        return;
    }
    ServerMessage message = std::move(decoded).Value();
    if (std::holds_alternative<Challenge>(message) ||
        std::holds_alternative<LegacyProofRequest>(message) ||
        std::holds_alternative<Welcome>(message)) {
        OnHandshake(message, events);
        return;
    }
    // Only remembered here; the caller hears of it when the link closes. The net:: prefix is
    // needed because the member function Disconnect hides the message type of that name.
    if (const auto* goodbye = std::get_if<net::Disconnect>(&message)) {
        announcedDisconnect_ = *goodbye;
        return;
    }
    if (const auto* redirect = std::get_if<Redirect>(&message)) {
        FollowRedirect(*redirect, events);
        return;
    }
    // The request is answered, so a redirect that arrives later is rejected.
    if (std::holds_alternative<RoomJoined>(message) ||
        std::holds_alternative<WatchJoined>(message) ||
        std::holds_alternative<CreateRoomFailed>(message) ||
        std::holds_alternative<JoinRoomFailed>(message))
        roomRequest_.reset();
    // Has to run before the message is moved away. Since Poll returns its events together, the
    // room queries already reflect the last of them when the caller reads the first.
    Track(message);
    events.push_back(std::move(message));
}

// Picks the cause by rank: our own request first, then the server's goodbye, then the number the
// link gave. A goodbye followed by a close with data 0 thus keeps its own cause and message.
void NetClient::OnTransportDisconnected(std::uint32_t data, std::vector<NetEvent>& events) {
    DisconnectedEvent disconnected;
    if (state_ == State::Disconnecting) {
        disconnected.cause = DisconnectCause::ClientRequest;
    } else if (announcedDisconnect_) {
        disconnected.cause = announcedDisconnect_->cause;
        disconnected.message = announcedDisconnect_->message;
    } else {
        disconnected.cause = CauseFromData(data);
    }
    transport_->Drop(static_cast<std::uint32_t>(DisconnectCause::ClientRequest));
    Close();
    events.push_back(std::move(disconnected));
}

void NetClient::FollowRedirect(const Redirect& redirect, std::vector<NetEvent>& events) {
    if (state_ != State::Connected || !roomRequest_ || InRoom()) {
        events.push_back(MessageRejectedEvent{"a redirect while asking for no room"});
        return;
    }
    ConnectSettings next = settings_;
    // An empty host means the same host on another port. Name, key and the other settings carry
    // over in the copy.
    if (!redirect.host.empty()) next.host = redirect.host;
    next.port = redirect.port;
    const std::string to = (redirect.host.empty() ? settings_.host : redirect.host) + ":" +
                           std::to_string(redirect.port);
    // The room's server takes the session from here; this one hears the client leave.
    transport_->Drop(static_cast<std::uint32_t>(DisconnectCause::ClientRequest));
    // With a limit of 3, the redirects that find 0, 1 or 2 hops are followed and the fourth ends
    // the session.
    if (redirectsForRequest_ >= kMaxRedirectsPerRequest) {
        Close();
        events.push_back(DisconnectedEvent{DisconnectCause::UntrustedServer,
                                           "the servers sent the request on more than " +
                                               std::to_string(kMaxRedirectsPerRequest) +
                                               " times (last to " + to + ")"});
        return;
    }
    // Saved because Close clears the request; it is put back once Open has succeeded.
    const auto request = roomRequest_;
    const int hops = redirectsForRequest_ + 1;
    Close();
    std::string error;
    // The old link is gone by now, so a failure here leaves no session to return to and ends in a
    // DisconnectedEvent.
    if (!Open(next, redirect.serverKey, error)) {
        events.push_back(DisconnectedEvent{DisconnectCause::Timeout,
                                           "could not follow the server to " + to + ": " + error});
        return;
    }
    roomRequest_ = request;
    redirectsForRequest_ = hops;
    redirecting_ = true;
    ++redirects_;
    events.push_back(RedirectedEvent{to});
}

// Mirrors the server's messages into the room state. Both kinds of joining forget the old room
// first, so no stale members remain. A watcher's localActor_ stays 0, which keeps InRoom() false.
void NetClient::Track(const ServerMessage& message) {
    if (const auto* joined = std::get_if<RoomJoined>(&message)) {
        ForgetRoom();
        roomName_ = joined->roomName;
        localActor_ = joined->localActor;
        masterActor_ = joined->masterActor;
        for (const Member& member : joined->members) {
            members_[member.actor] = member;
        }
    } else if (const auto* entered = std::get_if<PlayerEntered>(&message)) {
        members_[entered->player.actor] = entered->player;
    } else if (const auto* left = std::get_if<PlayerLeft>(&message)) {
        members_.erase(left->player.actor);
    } else if (const auto* master = std::get_if<MasterClientChanged>(&message)) {
        masterActor_ = master->masterActor;
    } else if (const auto* watch = std::get_if<WatchJoined>(&message)) {
        ForgetRoom();
        roomName_ = watch->roomName;
        watching_ = true;
        for (const Member& member : watch->players) members_[member.actor] = member;
    } else if (std::holds_alternative<RoomLeft>(message)) {
        ForgetRoom();
    }
}

void NetClient::ForgetRoom() {
    roomName_.clear();
    watching_ = false;
    localActor_ = 0;
    masterActor_ = 0;
    members_.clear();
    nextObjectIndex_ = 1;
}

// Each actor has its own block of ids. If the block size were 1000, actor 2 would get 2001 to 2999
// and then 0, since 3000 starts the block of actor 3. Ids are not reused until ForgetRoom resets
// the index.
std::uint32_t NetClient::AllocateObjectId() {
    if (!InRoom() || nextObjectIndex_ >= kObjectIdsPerActor) return 0;
    return static_cast<std::uint32_t>(localActor_) * kObjectIdsPerActor + nextObjectIndex_++;
}

// Sends nothing itself, so callers that want the server told use Drop first. It destroys the
// transport, which must not be touched afterwards, but keeps settings_ and the redirect counts.
void NetClient::Close() {
    transport_.reset();
    roomRequest_.reset();
    redirecting_ = false;
    state_ = State::Disconnected;
    ForgetRoom();
}

}  // namespace salvo::net
