#include "ServerCore.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "LeaderboardDesk.h"
#include "platform/net/protocol/MessageCodec.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::server {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

ServerCore::ServerCore(ServerOptions options, LeaderboardDesk* leaderboards)
    : options_(std::move(options)), leaderboards_(leaderboards) {}

ServerCore::~ServerCore() = default;

void ServerCore::Connected(SessionId id, const std::string& address, Clock::time_point now) {
    sessions_.try_emplace(id, id, address, now, options_);
    awaitingHello_.emplace_back(now, id);
    spdlog::info("peer {} connected from {}", id, address);
}

void ServerCore::Received(SessionId id, std::span<const std::uint8_t> bytes,
                          Clock::time_point now) {
    auto it = sessions_.find(id);
    // Packets still in flight from a session that was ended are dropped.
    if (it == sessions_.end()) return;
    Session& session = it->second;
    if (!session.bucket.Take(now)) {
        End(session, net::DisconnectCause::RateLimited,
            "more than " + std::to_string(options_.messagesPerSecond) + " messages per second");
        return;
    }
    auto decoded = net::DecodeClientMessage(bytes);
    if (!decoded) {
        Violation(session, decoded.Error());
        return;
    }
    Dispatch(session, decoded.Value());
}

void ServerCore::PacketTooLarge(SessionId id, std::size_t bytes) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    Violation(it->second, "a packet of " + std::to_string(bytes) + " bytes, over the limit of " +
                              std::to_string(net::kMaxPacketBytes));
}

void ServerCore::Disconnected(SessionId id, net::DisconnectCause cause) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    spdlog::info("{} disconnected: {}", Describe(it->second), net::ToString(cause));
    Leave(it->second);
    sessions_.erase(it);
}

void ServerCore::CheckDeadlines(Clock::time_point now) {
    while (!awaitingHello_.empty() && now - awaitingHello_.front().first > options_.helloDeadline) {
        const SessionId id = awaitingHello_.front().second;
        awaitingHello_.pop_front();
        auto it = sessions_.find(id);
        if (it != sessions_.end() && !it->second.greeted) {
            End(it->second, net::DisconnectCause::HelloDeadline, "no hello within the deadline");
        }
    }
}

void ServerCore::Shutdown() {
    std::vector<SessionId> all;
    for (const auto& [id, session] : sessions_) all.push_back(id);
    for (SessionId id : all) {
        auto it = sessions_.find(id);
        if (it != sessions_.end()) {
            End(it->second, net::DisconnectCause::ServerShutdown, "the server is shutting down");
        }
    }
}

void ServerCore::Dispatch(Session& session, const net::ClientMessage& message) {
    if (!session.greeted && !std::holds_alternative<net::Hello>(message)) {
        Violation(session, "the first message must be a hello");
        return;
    }
    std::visit(Overloaded{
                   [&](const net::Hello& m) { OnHello(session, m); },
                   [&](const net::JoinLobby&) { OnJoinLobby(session); },
                   [&](const net::CreateRoom& m) { OnCreateRoom(session, m); },
                   [&](const net::JoinRoom& m) { OnJoinRoom(session, m); },
                   [&](const net::LeaveRoom&) { OnLeaveRoom(session); },
                   [&](const net::Instantiate& m) { OnInstantiate(session, m); },
                   [&](const net::DestroyObject& m) { OnDestroy(session, m); },
                   [&](const net::ObjectState& m) { OnState(session, m); },
                   [&](const auto&) { OnLeaderboard(session, message); },
               },
               message);
}

void ServerCore::OnHello(Session& session, const net::Hello& hello) {
    if (session.greeted) {
        Violation(session, "a second hello");
        return;
    }
    session.greeted = true;
    session.gameVersion = hello.gameVersion;
    session.nickname = hello.nickname;
    session.userName = hello.userName;
    std::string identity = "no identity";
    if (hello.userName && hello.secret) {
        if (leaderboards_ == nullptr) {
            identity = "identity " + Quoted(*hello.userName) + " not checked (no store)";
        } else if (leaderboards_->VerifyIdentity(*hello.userName, *hello.secret)) {
            session.verifiedUser = *hello.userName;
            identity = "identity " + Quoted(*hello.userName) + " verified";
        } else {
            identity = "identity " + Quoted(*hello.userName) + " refused";
        }
    }
    spdlog::info("peer {} hello: nickname {} game version {}, {}", session.id,
                 Quoted(session.nickname), Quoted(session.gameVersion), identity);
    Send(session.id, net::Welcome{});
}

void ServerCore::OnJoinLobby(Session& session) {
    if (session.room != nullptr) {
        Violation(session, "joined the lobby while in a room");
        return;
    }
    if (!session.inLobby) spdlog::info("{} joined the lobby", Describe(session));
    session.inLobby = true;
    Send(session.id, net::LobbyJoined{});
    Send(session.id, ListedRooms(session.gameVersion));
}

void ServerCore::OnCreateRoom(Session& session, const net::CreateRoom& create) {
    auto fail = [&](net::RoomError code, const std::string& message) {
        spdlog::info("{} could not create room {}: {}", Describe(session), Quoted(create.name),
                     message);
        Send(session.id, net::CreateRoomFailed{static_cast<std::int32_t>(code), message});
    };
    if (session.room != nullptr) return fail(net::RoomError::AlreadyInRoom, "already in a room");
    if (create.name.empty()) return fail(net::RoomError::InvalidOptions, "the room name is empty");
    if (create.maxPlayers < 1 || create.maxPlayers > net::kMaxPlayersPerRoom) {
        return fail(net::RoomError::InvalidOptions,
                    "a room holds 1 to " + std::to_string(net::kMaxPlayersPerRoom) + " players");
    }
    RoomKey key{session.gameVersion, create.name};
    if (rooms_.count(key) != 0) {
        return fail(net::RoomError::NameTaken, "a room with this name exists");
    }
    if (rooms_.size() >= options_.maxRooms) {
        return fail(net::RoomError::TooManyRooms, "the server holds too many rooms");
    }
    auto room = std::make_unique<Room>(session.gameVersion, create.name, create.visible,
                                       create.open, create.maxPlayers, nextRoomSequence_++);
    Room& created = *room;
    rooms_.emplace(std::move(key), std::move(room));
    spdlog::info("room {} (game version {}, {}, {}, {} players) created by {}",
                 Quoted(created.Name()), Quoted(created.GameVersion()),
                 created.Visible() ? "visible" : "hidden", created.Open() ? "open" : "closed",
                 created.MaxPlayers(), Describe(session));
    Enter(session, created, true);
}

void ServerCore::OnJoinRoom(Session& session, const net::JoinRoom& join) {
    auto fail = [&](net::RoomError code, const std::string& message) {
        spdlog::info("{} could not join room {}: {}", Describe(session), Quoted(join.name),
                     message);
        Send(session.id, net::JoinRoomFailed{static_cast<std::int32_t>(code), message});
    };
    if (session.room != nullptr) return fail(net::RoomError::AlreadyInRoom, "already in a room");
    auto it = rooms_.find(RoomKey{session.gameVersion, join.name});
    if (it == rooms_.end()) return fail(net::RoomError::NotFound, "no such room");
    Room& room = *it->second;
    if (!room.Open()) return fail(net::RoomError::Closed, "the room is closed");
    if (room.IsFull()) return fail(net::RoomError::Full, "the room is full");
    Enter(session, room, false);
}

void ServerCore::OnLeaveRoom(Session& session) {
    if (session.room != nullptr) Leave(session);
    Send(session.id, net::RoomLeft{});
}

void ServerCore::OnInstantiate(Session& session, const net::Instantiate& instantiate) {
    // Messages for a room the client has just left may still be on their way.
    if (session.room == nullptr) return;
    Room& room = *session.room;
    if (instantiate.owner != session.actor) {
        Violation(session, "instantiated an object for another owner");
        return;
    }
    if (!room.CanInstantiate(session.actor, instantiate.objectId)) {
        Violation(session, "object id " + std::to_string(instantiate.objectId) +
                               " is outside its range, in use, or over the room's limit");
        return;
    }
    room.AddObject(instantiate);
    spdlog::info("{} instantiated {} as object {} in room {}", Describe(session),
                 Quoted(instantiate.templateName), instantiate.objectId, Quoted(room.Name()));
    SendToRoom(room, instantiate, session.id);
}

void ServerCore::OnDestroy(Session& session, const net::DestroyObject& destroy) {
    if (session.room == nullptr) return;
    Room& room = *session.room;
    const net::Instantiate* object = room.FindObject(destroy.objectId);
    if (object == nullptr) return;
    if (object->owner != session.actor) {
        Violation(session, "destroyed an object it does not own");
        return;
    }
    room.RemoveObject(destroy.objectId);
    spdlog::info("{} destroyed object {} in room {}", Describe(session), destroy.objectId,
                 Quoted(room.Name()));
    SendToRoom(room, destroy, session.id);
}

void ServerCore::OnState(Session& session, const net::ObjectState& state) {
    if (session.room == nullptr) return;
    Room& room = *session.room;
    const net::Instantiate* object = room.FindObject(state.objectId);
    // A tick can cross the owner's own destroy on the way.
    if (object == nullptr) return;
    if (object->owner != session.actor) {
        Violation(session, "sent state for an object it does not own");
        return;
    }
    if (state.transform) room.SetObjectTransform(state.objectId, *state.transform);
    ++relayedStates_;
    SendToRoom(room, state, session.id);
}

void ServerCore::OnLeaderboard(Session& session, const net::ClientMessage& message) {
    if (leaderboards_ == nullptr) {
        const std::uint32_t requestId = std::visit(
            [](const auto& m) -> std::uint32_t {
                if constexpr (requires { m.requestId; }) {
                    return m.requestId;
                } else {
                    return 0;
                }
            },
            message);
        net::LeaderboardAnswer answer;
        answer.requestId = requestId;
        answer.error = true;
        answer.errorText = "leaderboards are not served here";
        Send(session.id, answer);
        return;
    }
    Send(session.id, leaderboards_->Handle(message, session.userName, session.verifiedUser));
}

void ServerCore::Enter(Session& session, Room& room, bool created) {
    session.inLobby = false;
    session.room = &room;
    session.actor = room.Add(session.id, session.nickname);
    spdlog::info("{} joined room {} as actor {}{}", Describe(session), Quoted(room.Name()),
                 session.actor, room.MasterActor() == session.actor ? " (master client)" : "");
    Send(session.id, room.JoinedMessage(session.actor, created));
    SendToRoom(room, net::PlayerEntered{net::Member{session.actor, session.nickname}}, session.id);
    PublishRoomList(room.GameVersion());
}

void ServerCore::Leave(Session& session) {
    if (session.room == nullptr) return;
    Room& room = *session.room;
    const std::string gameVersion = room.GameVersion();
    Room::Departure departure = room.Remove(session.id);
    session.room = nullptr;
    session.actor = 0;
    spdlog::info("{} left room {}", Describe(session), Quoted(room.Name()));
    for (std::uint32_t objectId : departure.removedObjects) {
        SendToRoom(room, net::DestroyObject{objectId}, session.id);
    }
    SendToRoom(room,
               net::PlayerLeft{net::Member{departure.occupant.actor, departure.occupant.nickname}},
               session.id);
    if (departure.masterChanged) {
        spdlog::info("room {}: master client is now actor {}", Quoted(room.Name()),
                     room.MasterActor());
        SendToRoom(room, net::MasterClientChanged{room.MasterActor()}, session.id);
    }
    if (room.IsEmpty()) {
        spdlog::info("room {} (game version {}) removed: empty", Quoted(room.Name()),
                     Quoted(gameVersion));
        rooms_.erase(RoomKey{gameVersion, room.Name()});
    }
    PublishRoomList(gameVersion);
}

void ServerCore::End(Session& session, net::DisconnectCause cause, const std::string& reason) {
    spdlog::info("{} disconnected by the server: {}: {}", Describe(session), net::ToString(cause),
                 reason);
    Send(session.id, net::Disconnect{cause, reason.substr(0, net::kMaxMessageTextBytes)});
    const SessionId id = session.id;
    kicks_.push_back(Kick{id, cause});
    Leave(session);
    // Nothing the session sends after this is looked at.
    sessions_.erase(id);
}

void ServerCore::Violation(Session& session, const std::string& reason) {
    End(session, net::DisconnectCause::ProtocolViolation, reason);
}

void ServerCore::PublishRoomList(const std::string& gameVersion) {
    net::RoomList list = ListedRooms(gameVersion);
    auto published = publishedLists_.find(gameVersion);
    if (published != publishedLists_.end() && published->second == list) return;
    auto bytes = std::make_shared<const net::Bytes>(net::EncodeServerMessage(list));
    for (const auto& [id, session] : sessions_) {
        if (session.inLobby && session.gameVersion == gameVersion) {
            outgoing_.push_back(Outgoing{id, bytes});
        }
    }
    if (list.rooms.empty()) {
        publishedLists_.erase(gameVersion);
    } else {
        publishedLists_[gameVersion] = std::move(list);
    }
}

net::RoomList ServerCore::ListedRooms(const std::string& gameVersion) const {
    std::vector<const Room*> listed;
    for (auto it = rooms_.lower_bound(RoomKey{gameVersion, ""});
         it != rooms_.end() && it->first.first == gameVersion; ++it) {
        if (it->second->Visible()) listed.push_back(it->second.get());
    }
    // Rooms a player can join come first, the longest waiting first: full or closed rooms
    // never push a waiting room out of the bounded list, and the oldest waiting room is the
    // first to be offered. The rest follow in creation order while the list has space.
    const auto joinable = [](const Room* room) {
        return room->Open() && room->PlayerCount() == 1 && !room->IsFull();
    };
    std::sort(listed.begin(), listed.end(), [&](const Room* a, const Room* b) {
        if (joinable(a) != joinable(b)) return joinable(a);
        return a->Sequence() < b->Sequence();
    });
    net::RoomList list;
    for (const Room* room : listed) {
        if (list.rooms.size() == net::kMaxListedRooms) break;
        list.rooms.push_back(room->Info());
    }
    return list;
}

void ServerCore::Send(SessionId to, const net::ServerMessage& message) {
    outgoing_.push_back(
        Outgoing{to, std::make_shared<const net::Bytes>(net::EncodeServerMessage(message))});
}

void ServerCore::SendToRoom(const Room& room, const net::ServerMessage& message, SessionId except) {
    std::shared_ptr<const net::Bytes> bytes;
    for (const Room::Occupant& occupant : room.Occupants()) {
        if (occupant.session == except) continue;
        if (!bytes) bytes = std::make_shared<const net::Bytes>(net::EncodeServerMessage(message));
        outgoing_.push_back(Outgoing{occupant.session, bytes});
    }
}

std::string ServerCore::Describe(const Session& session) const {
    if (!session.greeted) return "peer " + std::to_string(session.id);
    return "peer " + std::to_string(session.id) + " (" + Quoted(session.nickname) + ")";
}

}  // namespace salvo::server
