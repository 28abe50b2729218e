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

#include "Room.h"
#include "ServerOptions.h"
#include "TokenBucket.h"
#include "platform/net/protocol/Messages.h"

namespace salvo::server {

class LeaderboardDesk;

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

    explicit ServerCore(ServerOptions options, LeaderboardDesk* leaderboards = nullptr);
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    void Connected(SessionId session, const std::string& address, Clock::time_point now);
    void Received(SessionId session, std::span<const std::uint8_t> bytes, Clock::time_point now);
    // The session sent a packet over the size limit, which the transport did not deliver.
    void PacketTooLarge(SessionId session, std::size_t bytes);
    // The transport lost the session (client request or time-out).
    void Disconnected(SessionId session, net::DisconnectCause cause);
    // Ends sessions that have not said hello in time.
    void CheckDeadlines(Clock::time_point now);
    // Ends every session with the server-shutdown cause.
    void Shutdown();

    std::vector<Outgoing> TakeOutgoing() { return std::exchange(outgoing_, {}); }
    std::vector<Kick> TakeKicks() { return std::exchange(kicks_, {}); }

    std::size_t SessionCount() const { return sessions_.size(); }
    std::size_t RoomCount() const { return rooms_.size(); }
    std::uint64_t RelayedStates() const { return relayedStates_; }

private:
    struct Session {
        Session(SessionId id, std::string address, Clock::time_point now,
                const ServerOptions& options)
            : id(id),
              address(std::move(address)),
              connectedAt(now),
              bucket(options.messagesPerSecond, options.messageBurst, now) {}

        SessionId id = 0;
        std::string address;
        Clock::time_point connectedAt;
        TokenBucket bucket;
        bool greeted = false;
        std::string gameVersion;
        std::string nickname;
        std::optional<std::string> userName;
        // Set once the hello's user name and secret matched the identity store.
        std::optional<std::string> verifiedUser;
        bool inLobby = false;
        Room* room = nullptr;
        std::int32_t actor = 0;
    };

    using RoomKey = std::pair<std::string, std::string>;  // game version, room name

    void Dispatch(Session& session, const net::ClientMessage& message);
    void OnHello(Session& session, const net::Hello& hello);
    void OnJoinLobby(Session& session);
    void OnCreateRoom(Session& session, const net::CreateRoom& create);
    void OnJoinRoom(Session& session, const net::JoinRoom& join);
    void OnLeaveRoom(Session& session);
    void OnInstantiate(Session& session, const net::Instantiate& instantiate);
    void OnDestroy(Session& session, const net::DestroyObject& destroy);
    void OnState(Session& session, const net::ObjectState& state);
    void OnLeaderboard(Session& session, const net::ClientMessage& message);

    void Enter(Session& session, Room& room, bool created);
    void Leave(Session& session);
    void End(Session& session, net::DisconnectCause cause, const std::string& reason);
    void Violation(Session& session, const std::string& reason);
    void PublishRoomList(const std::string& gameVersion);
    net::RoomList ListedRooms(const std::string& gameVersion) const;

    void Send(SessionId to, const net::ServerMessage& message);
    void SendToRoom(const Room& room, const net::ServerMessage& message, SessionId except);
    std::string Describe(const Session& session) const;

    ServerOptions options_;
    LeaderboardDesk* leaderboards_;
    std::unordered_map<SessionId, Session> sessions_;
    // Sessions in the order they connected, so that the hello deadline looks only at the oldest;
    // ids are never reused, and greeted or ended ones are skipped when their turn comes.
    std::deque<std::pair<Clock::time_point, SessionId>> awaitingHello_;
    std::map<RoomKey, std::unique_ptr<Room>> rooms_;
    std::map<std::string, net::RoomList> publishedLists_;
    std::uint64_t nextRoomSequence_ = 1;
    std::uint64_t relayedStates_ = 0;
    std::vector<Outgoing> outgoing_;
    std::vector<Kick> kicks_;
};

}  // namespace salvo::server
