// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Commons.h"
#include "Room.h"
#include "ServerOptions.h"
#include "TokenBucket.h"
#include "platform/identity/Crypto.h"
#include "platform/net/protocol/Messages.h"
#include "platform/services/store/IdentityStore.h"

namespace salvo::server {

class Fleet;
class LeaderboardWorker;
class ServerMetrics;

// The rules of salvo-server without the transport: sessions, lobbies, rooms, relay and limits.
// The transport feeds it connections and packets and carries out what it leaves in its outbox
// (messages to send, sessions to end). Being free of ENet, it can be driven directly by the
// relay benchmark.
class ServerCore {
public:
    using Clock = std::chrono::steady_clock;

    struct Outgoing {
        SessionId to = 0;
        // One encoded message is shared by every member it is relayed to.
        std::shared_ptr<const net::Bytes> bytes;
    };

    struct Kick {
        SessionId session = 0;
        net::DisconnectCause cause = net::DisconnectCause::ProtocolViolation;
    };

    // `key` is the server's long-term key; without one the core makes a key for its lifetime.
    // A worker of a server with several shares `commons` with the others and is `worker` among
    // them; a core without commons is the only worker.
    explicit ServerCore(ServerOptions options, LeaderboardWorker* leaderboards = nullptr,
                        std::shared_ptr<const identity::SigningKey> key = nullptr,
                        std::shared_ptr<Commons> commons = nullptr, std::size_t worker = 0);
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    // `webSocket`: the session came through the WebSocket door, where redirects lead to doors.
    void Connected(SessionId session, const std::string& address, Clock::time_point now,
                   bool webSocket = false);
    void Received(SessionId session, std::span<const std::uint8_t> bytes, Clock::time_point now);
    // The session sent a packet over the size limit, which the transport did not deliver.
    void PacketTooLarge(SessionId session, std::size_t bytes);
    // The transport found the session breaking its own rules and dropped what it sent.
    void TransportViolation(SessionId session, const std::string& reason);
    // The transport lost the session (client request or time-out).
    void Disconnected(SessionId session, net::DisconnectCause cause);
    // Ends sessions that have not said hello in time or have idled too long, sends the room
    // lists that changed, and logs what was refused in the last second.
    void CheckDeadlines(Clock::time_point now);
    // The network loop could not read for `stalled`: what piled up meanwhile is not a burst.
    void ForgiveStall(Clock::duration stalled);
    // Sends the leaderboard answers the worker has finished, and welcomes the sessions whose
    // identity it has checked.
    void DeliverLeaderboardAnswers();
    // The transport holds too much unsent for the session.
    void TooSlow(SessionId session);
    // Counts a refusal for the once-a-second summary line instead of logging each one.
    void CountRefusal(const std::string& what, std::size_t count = 1);
    // Ends every session with the server-shutdown cause.
    void Shutdown();

    // Where the core counts what it does; none by default.
    void SetMetrics(ServerMetrics* metrics) { metrics_ = metrics; }
    // The fleet this server belongs to, whose directory rooms are claimed in and found through;
    // none for a server alone.
    void SetFleet(Fleet* fleet, std::string advertiseHost) {
        fleet_ = fleet;
        advertiseHost_ = std::move(advertiseHost);
    }
    // Carries on the room requests the fleet's directory has answered.
    void DeliverFleetAnswers();
    // When each message relayed since the last call was read, for the relay latency.
    std::vector<Clock::time_point> TakeRelayReadTimes() { return std::exchange(relayReads_, {}); }

    std::vector<Outgoing> TakeOutgoing() { return std::exchange(outgoing_, {}); }
    std::vector<Kick> TakeKicks() { return std::exchange(kicks_, {}); }

    std::size_t SessionCount() const { return sessions_.size(); }
    std::size_t RoomCount() const { return rooms_.size(); }
    std::uint64_t RelayedStates() const { return relayedStates_; }
    const identity::PublicKey& PublicKey() const { return key_->Public(); }

private:
    struct Session {
        Session(SessionId id, std::string address, Clock::time_point now,
                const ServerOptions& options, bool webSocket)
            : id(id),
              webSocket(webSocket),
              address(std::move(address)),
              host(this->address.substr(0, this->address.rfind(':'))),
              connectedAt(now),
              lastMessageAt(now),
              bucket(options.messagesPerSecond, options.messageBurst, now),
              leaderboardBucket(options.leaderboardRequestsPerSecond, options.leaderboardBurst,
                                now) {}

        SessionId id = 0;
        bool webSocket = false;
        std::string address;
        // The address without its port: what the per-address limits count.
        std::string host;
        Clock::time_point connectedAt;
        Clock::time_point lastMessageAt;
        TokenBucket bucket;
        TokenBucket leaderboardBucket;
        // The challenge of the session's hello, sent when it connected.
        identity::Nonce challenge{};
        bool greeted = false;
        // Welcomed: past the identity check, free to use rooms and leaderboards.
        bool welcomed = false;
        // The identity's name is bound to the hello's key here.
        bool verified = false;
        bool awaitingLegacyProof = false;
        std::string gameVersion;
        std::string nickname;
        std::optional<std::string> userName;
        net::Bytes userKey;
        net::Bytes clientNonce;
        bool inLobby = false;
        // The page of the room list it asked for; it gets the last one when there are fewer.
        std::int32_t lobbyPage = 0;
        // When its last quick-chat line went to the room.
        std::optional<Clock::time_point> lastChatAt;
        // A room request waiting for the fleet's directory; held apart, as sessions are many
        // and such requests few.
        std::unique_ptr<const net::ClientMessage> fleetRequest;
        // A creation found this name taken: the game then joins it, and that pair is one
        // friend's way into a friend's room, not a guess. It is charged as a failed join only if
        // the session's next room request is not a join of it that gets in.
        std::optional<std::string> takenName;
        Room* room = nullptr;
        std::int32_t actor = 0;
        // In its room as a watcher, with no actor.
        bool watching = false;
    };

    using RoomKey = std::pair<std::string, std::string>;  // game version, room name

    void Dispatch(Session& session, const net::ClientMessage& message);
    void OnHello(Session& session, const net::Hello& hello);
    void OnLegacyProof(Session& session, const net::LegacyProof& proof);
    void OnIdentityChecked(Session& session, const store::IdentityResult& result);
    void Welcome(Session& session, bool verified);
    void OnJoinLobby(Session& session);
    // `claimed`: the fleet's directory has given the name to this worker.
    void OnCreateRoom(Session& session, const net::CreateRoom& create, bool claimed = false);
    // `lookedUp`: the fleet's directory has no other server with the room.
    void OnJoinRoom(Session& session, const net::JoinRoom& join, bool lookedUp = false);
    void OnLeaveRoom(Session& session);
    // `lookedUp`: as for a join.
    void OnWatchRoom(Session& session, const net::WatchRoom& watch, bool lookedUp = false);
    void WatcherLeaves(Session& session);
    // The match's news for its watchers; a finished match goes to the records.
    void ShowWatchers(Room& room, const MatchWatch::Update& update);
    void SendToWatchers(const Room& room, const net::ServerMessage& message);
    void CountWatchers(const Room& room);
    void OnInstantiate(Session& session, const net::Instantiate& instantiate);
    void OnDestroy(Session& session, const net::DestroyObject& destroy);
    void OnState(Session& session, const net::ObjectState& state);
    void OnLeaderboard(Session& session, const net::ClientMessage& message);

    void Enter(Session& session, Room& room, bool created);
    void Leave(Session& session);
    void End(Session& session, net::DisconnectCause cause, const std::string& reason,
             bool quietly = false);
    // A join or creation by name that failed; false when the address or the server has used
    // its budget for those, and the request is refused before it is looked at.
    [[nodiscard]] bool MayTryName(const Session& session);
    // Sends the session to the worker that holds rooms of that name, unless that is this one.
    [[nodiscard]] bool SentElsewhere(const Session& session, const std::string& roomName);
    // Sends the session on to where its room is, and counts it.
    void Redirect(const Session& session, net::Redirect redirect);
    [[nodiscard]] bool Trusted(const Session& session) const;
    [[nodiscard]] Guesser GuesserOf(const Session& session) const;
    void FailedName(const Session& session);
    // Charges the taken name a creation left, if any.
    void ChargeTakenName(Session& session);
    void PublishRoomLists(Clock::time_point now);
    // Hands the commons this worker's listings that changed.
    void PublishDueListings();
    void EndIdleSessions(Clock::time_point now);
    void LogRefusals(Clock::time_point now);
    void Violation(Session& session, const std::string& reason);
    void PublishRoomList(const std::string& gameVersion);
    void SendRoomList(const std::string& gameVersion);
    void Forget(const Session& session);
    std::vector<ListedRoom> ListedRooms(const std::string& gameVersion) const;
    // One page of a whole listing, the last one for a page past it, as the two messages that
    // carry it.
    struct LobbyPage {
        net::RoomList list;
        net::RoomListDetails details;
        bool operator==(const LobbyPage&) const = default;
    };
    static LobbyPage PageOf(const std::vector<ListedRoom>& all, std::int32_t page);
    void SendPage(SessionId to, const LobbyPage& page);
    void OnRoomListPage(Session& session, const net::RoomListPage& request);
    void OnQuickChat(Session& session, const net::QuickChat& chat);
    std::vector<ListedRoom> LocalListing(const std::string& gameVersion) const;

    void Send(SessionId to, const net::ServerMessage& message);
    void SendToRoom(const Room& room, const net::ServerMessage& message, SessionId except);
    // A member's message goes to the rest of its room.
    void Relay(const Room& room, const net::ServerMessage& message, SessionId from);
    std::string Describe(const Session& session) const;

    ServerOptions options_;
    LeaderboardWorker* leaderboards_;
    std::shared_ptr<const identity::SigningKey> key_;
    std::shared_ptr<Commons> commons_;
    const std::size_t worker_;
    Clock::time_point now_ = Clock::now();
    std::map<std::string, std::size_t> refusals_;
    Clock::time_point refusalsSince_ = Clock::now();
    Clock::time_point idleCheckedAt_ = Clock::now();
    // Game versions whose rooms here changed since the commons last heard.
    std::map<std::string, bool> roomListsDue_;
    std::uint64_t listingGenerationSent_ = 0;
    Clock::time_point roomListsSentAt_{};
    std::unordered_map<SessionId, Session> sessions_;
    // Sessions in the order they connected, so that the hello deadline looks only at the oldest;
    // ids are never reused, and greeted or ended ones are skipped when their turn comes.
    std::deque<std::pair<Clock::time_point, SessionId>> awaitingHello_;
    std::map<RoomKey, std::unique_ptr<Room>> rooms_;
    std::map<std::string, std::vector<ListedRoom>> publishedLists_;
    std::uint64_t relayedStates_ = 0;
    std::vector<Outgoing> outgoing_;
    std::vector<Kick> kicks_;
    ServerMetrics* metrics_ = nullptr;
    std::vector<Clock::time_point> relayReads_;
    Fleet* fleet_ = nullptr;
    std::string advertiseHost_;
};

}  // namespace salvo::server
