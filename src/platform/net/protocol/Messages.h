// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/net/protocol/StreamValue.h"
#include "platform/services/store/LeaderboardEntry.h"

namespace salvo::net {

using Bytes = std::vector<std::uint8_t>;

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool operator==(const Vector3&) const = default;
};

struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    bool operator==(const Quaternion&) const = default;
};

struct Transform {
    Vector3 position;
    Quaternion rotation;
    bool operator==(const Transform&) const = default;
};

// Carried as the ENet disconnect data as well as in the Disconnect message. ENet reports a
// time-out with data 0, hence Timeout is 0.
enum class DisconnectCause : std::uint32_t {
    Timeout = 0,
    ClientRequest = 1,
    ServerShutdown = 2,
    ProtocolViolation = 3,
    RateLimited = 4,
    HelloDeadline = 5,
    // One address holds more sessions than the server allows it.
    TooManyFromAddress = 6,
    // The peer does not take its messages as fast as they are sent to it.
    TooSlow = 7,
    // A session in no room sent nothing for too long.
    Idle = 8,
    // The client's own: the server's key is not the pinned one, or it did not prove it.
    UntrustedServer = 9,
};
inline constexpr std::uint32_t kLastDisconnectCause = 9;
std::string_view ToString(DisconnectCause cause);

// Codes of CreateRoomFailed and JoinRoomFailed.
enum class RoomError : std::int32_t {
    NameTaken = 1,
    NotFound = 2,
    Full = 3,
    Closed = 4,
    InvalidOptions = 5,
    AlreadyInRoom = 6,
    TooManyRooms = 7,
};

enum class LeaderboardStart : std::uint8_t { Top = 0, CenteredOnUser = 1 };

// --- client to server ---

// A player's claim to a name: its public key and a signature over the session's challenge (see
// identity::HelloTranscript). Nothing in it is of use in another session.
struct HelloIdentity {
    std::string userName;
    Bytes publicKey;
    Bytes signature;
    bool operator==(const HelloIdentity&) const = default;
};

// The answer to the server's Challenge, and the first message of every session. Without an
// identity the session may read leaderboards and play, but not write scores.
struct Hello {
    std::string gameVersion;
    std::string nickname;
    // The client's own fresh value, which the server signs in its Welcome.
    Bytes clientNonce;
    std::optional<HelloIdentity> identity;
    bool operator==(const Hello&) const = default;
};

// The answer to LegacyProofRequest (see identity::LegacyTranscript); empty when the client has
// no secret of the older kind.
struct LegacyProof {
    Bytes proof;
    bool operator==(const LegacyProof&) const = default;
};

// Entering a room leaves the lobby; a client joins it again after leaving the room.
struct JoinLobby {
    bool operator==(const JoinLobby&) const = default;
};

struct CreateRoom {
    std::string name;
    bool visible = true;
    bool open = true;
    std::int32_t maxPlayers = 2;
    bool operator==(const CreateRoom&) const = default;
};

struct JoinRoom {
    std::string name;
    bool operator==(const JoinRoom&) const = default;
};

struct LeaveRoom {
    bool operator==(const LeaveRoom&) const = default;
};

// Both directions. From a client, owner must be the sender's actor and the id in the sender's
// range; the server relays it to the other members, the sender has made its own copy already.
struct Instantiate {
    std::uint32_t objectId = 0;
    std::int32_t owner = 0;
    std::string templateName;
    Transform transform;
    bool operator==(const Instantiate&) const = default;
};

// Both directions: an owner destroys its object; the server removes a leaving player's objects.
struct DestroyObject {
    std::uint32_t objectId = 0;
    bool operator==(const DestroyObject&) const = default;
};

// Both directions: one serialisation tick of an object, sent by its owner only.
struct ObjectState {
    std::uint32_t objectId = 0;
    std::vector<StreamValue> values;
    std::optional<Transform> transform;
    bool operator==(const ObjectState&) const = default;
};

struct LeaderboardRead {
    std::uint32_t requestId = 0;
    std::string board;
    LeaderboardStart start = LeaderboardStart::Top;
    std::int32_t limit = 10;
    bool operator==(const LeaderboardRead&) const = default;
};

struct LeaderboardReadNext {
    std::uint32_t requestId = 0;
    std::string cursor;
    bool operator==(const LeaderboardReadNext&) const = default;
};

// The page of the lobby's room list this client wants from now on (0 is the first); sent only to
// a server that has told of its pages (RoomListDetails), as an earlier one would take it for a
// violation.
struct RoomListPage {
    std::int32_t page = 0;
    bool operator==(const RoomListPage&) const = default;
};

// One of the game's fixed quick-chat lines, by number: no free text crosses the wire, so there
// is nothing to moderate and nothing to inject. The server passes it to the rest of the room.
struct QuickChat {
    std::uint8_t phrase = 0;
    bool operator==(const QuickChat&) const = default;
};

struct LeaderboardWrite {
    std::uint32_t requestId = 0;
    std::string board;
    std::int64_t score = 0;
    bool force = false;
    bool operator==(const LeaderboardWrite&) const = default;
};

// Enters a room to watch its match: a watcher sees each shot land and the fleets once the
// match is over, never the fleets before, and may send no game state of its own.
struct WatchRoom {
    std::string name;
    bool operator==(const WatchRoom&) const = default;
};

// The wire tag of a message is its index in the variant: append, never reorder.
using ClientMessage =
    std::variant<Hello, JoinLobby, CreateRoom, JoinRoom, LeaveRoom, Instantiate, DestroyObject,
                 ObjectState, LeaderboardRead, LeaderboardReadNext, LeaderboardWrite, LegacyProof,
                 RoomListPage, QuickChat, WatchRoom>;

// --- server to client ---

// The answer to Hello: the session is connected. `verified` tells whether the hello's identity
// owns its name here; the signature (identity::WelcomeTranscript) proves the server's key.
struct Welcome {
    bool verified = false;
    Bytes signature;
    bool operator==(const Welcome&) const = default;
};

// The server's first message of every session: a fresh value for the hello to sign, and the
// server's long-term public key, which the client pins per server address.
struct Challenge {
    Bytes nonce;
    Bytes serverKey;
    bool operator==(const Challenge&) const = default;
};

// The hello's name is still bound to a secret of the older kind: the client may prove it knows
// that secret (LegacyProof) to move the name to its key.
struct LegacyProofRequest {
    Bytes salt;
    bool operator==(const LegacyProofRequest&) const = default;
};

struct LobbyJoined {
    bool operator==(const LobbyJoined&) const = default;
};

struct RoomInfo {
    std::string name;
    std::int32_t playerCount = 0;
    std::int32_t maxPlayers = 0;
    bool open = true;
    bool operator==(const RoomInfo&) const = default;
};

// The lobby's rooms, those a player can join first, the longest waiting first: one page of them
// from a server that pages the lobby (RoomListDetails follows).
struct RoomList {
    std::vector<RoomInfo> rooms;
    bool operator==(const RoomList&) const = default;
};

// Sent right after each RoomList by a server that pages the lobby: where that list stands among
// the pages, and which of its rooms are named by their owner's name, proven by the owner's key
// (bit i for the list's room i; anyone may name an open room after somebody). A message of its
// own, so that a client of an earlier build, which drops a message it does not know, still reads
// the list.
struct RoomListDetails {
    std::int32_t page = 0;
    std::int32_t pageCount = 1;
    std::uint32_t ownerVerified = 0;
    bool operator==(const RoomListDetails&) const = default;
};

// A verified member's nickname is its verified user name; an unverified one's is what its
// hello said.
struct Member {
    std::int32_t actor = 0;
    std::string nickname;
    bool verified = false;
    bool operator==(const Member&) const = default;
};
// The nickname as players see it: an unverified one says so.
std::string ShownNickname(const Member& member);

struct RoomJoined {
    std::string roomName;
    bool created = false;
    std::int32_t localActor = 0;
    std::int32_t masterActor = 0;
    std::vector<Member> members;
    std::vector<Instantiate> objects;
    bool operator==(const RoomJoined&) const = default;
};

struct CreateRoomFailed {
    std::int32_t code = 0;
    std::string message;
    bool operator==(const CreateRoomFailed&) const = default;
};

struct JoinRoomFailed {
    std::int32_t code = 0;
    std::string message;
    bool operator==(const JoinRoomFailed&) const = default;
};

struct RoomLeft {
    bool operator==(const RoomLeft&) const = default;
};

struct PlayerEntered {
    Member player;
    bool operator==(const PlayerEntered&) const = default;
};

struct PlayerLeft {
    Member player;
    bool operator==(const PlayerLeft&) const = default;
};

struct MasterClientChanged {
    std::int32_t masterActor = 0;
    bool operator==(const MasterClientChanged&) const = default;
};

// Sent just before the server ends a session.
struct Disconnect {
    DisconnectCause cause = DisconnectCause::ServerShutdown;
    std::string message;
    bool operator==(const Disconnect&) const = default;
};

// The room asked for lives on another server, or on another worker of this one: the client
// connects to `host`:`port` (an empty host: the host it reached this server at), takes the
// session there only from `serverKey`, and asks for the room again.
struct Redirect {
    std::string host;
    std::uint16_t port = 0;
    Bytes serverKey;
    bool operator==(const Redirect&) const = default;
};

// A room member's quick-chat line, as the server passed it on.
struct QuickChatFrom {
    std::int32_t actor = 0;
    std::uint8_t phrase = 0;
    bool operator==(const QuickChatFrom&) const = default;
};

using LeaderboardEntry = store::LeaderboardEntry;

// The answer to every leaderboard request; a write answers with no entries.
struct LeaderboardAnswer {
    std::uint32_t requestId = 0;
    bool error = false;
    std::string errorText;
    std::vector<LeaderboardEntry> entries;
    bool hasNextPage = false;
    std::string cursor;
    bool operator==(const LeaderboardAnswer&) const = default;
};

// A watcher is in the room: its players so far and how many watch. The match's shots so far
// follow as MatchShot messages, then each new one as it is fired.
struct WatchJoined {
    std::string roomName;
    std::vector<Member> players;
    std::int32_t watchers = 0;
    bool operator==(const WatchJoined&) const = default;
};

// One shot of the match as the server resolved it against the fleet it was fired at: the
// shooter, the square, whether it hit, and the ship's initial when it sank one ("" otherwise).
struct MatchShot {
    std::int32_t actor = 0;
    std::int32_t col = 1;
    std::int32_t row = 1;
    bool hit = false;
    std::string sunk;
    bool operator==(const MatchShot&) const = default;
};

// A player's fleet as a placement string, revealed to watchers once the match is over.
struct FleetReveal {
    std::int32_t actor = 0;
    std::string placement;
    bool operator==(const FleetReveal&) const = default;
};

// To the watchers: the match is over; the winner (0 when a player left before the end) and
// both fleets.
struct MatchOver {
    std::int32_t winnerActor = 0;
    std::vector<FleetReveal> fleets;
    bool operator==(const MatchOver&) const = default;
};

// To everyone in a room, whenever it changes: how many watch.
struct Watchers {
    std::int32_t count = 0;
    bool operator==(const Watchers&) const = default;
};

// The wire tag of a message is its index in the variant: append, never reorder.
using ServerMessage =
    std::variant<Welcome, LobbyJoined, RoomList, RoomJoined, CreateRoomFailed, JoinRoomFailed,
                 RoomLeft, PlayerEntered, PlayerLeft, MasterClientChanged, Instantiate,
                 DestroyObject, ObjectState, Disconnect, LeaderboardAnswer, Challenge,
                 LegacyProofRequest, Redirect, QuickChatFrom, RoomListDetails, WatchJoined,
                 MatchShot, MatchOver, Watchers>;

}  // namespace salvo::net
