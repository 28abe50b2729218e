#include "platform/net/protocol/MessageCodec.h"

#include <exception>
#include <msgpack.hpp>
#include <string>
#include <utility>

#include "platform/net/protocol/FieldReader.h"
#include "platform/net/protocol/FieldWriter.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::net {
namespace {

constexpr auto kName = StringKind::Name;
constexpr auto kText = StringKind::Text;

// --- records ---

void Write(FieldWriter& w, const Vector3& v) {
    w.Struct(3);
    w.Float(v.x);
    w.Float(v.y);
    w.Float(v.z);
}
void Read(FieldReader& r, Vector3& v) {
    FieldReader f = r.Struct(3, "vector");
    f.Float(v.x, "x");
    f.Float(v.y, "y");
    f.Float(v.z, "z");
    f.Finish();
}

void Write(FieldWriter& w, const Quaternion& q) {
    w.Struct(4);
    w.Float(q.x);
    w.Float(q.y);
    w.Float(q.z);
    w.Float(q.w);
}
void Read(FieldReader& r, Quaternion& q) {
    FieldReader f = r.Struct(4, "rotation");
    f.Float(q.x, "x");
    f.Float(q.y, "y");
    f.Float(q.z, "z");
    f.Float(q.w, "w");
    f.Finish();
}

void Write(FieldWriter& w, const Transform& t) {
    w.Struct(2);
    Write(w, t.position);
    Write(w, t.rotation);
}
void Read(FieldReader& r, Transform& t) {
    FieldReader f = r.Struct(2, "transform");
    Read(f, t.position);
    Read(f, t.rotation);
    f.Finish();
}

void Write(FieldWriter& w, const StreamValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                w.Bool(v);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                w.Int(v);
            } else {
                w.String(v);
            }
        },
        value);
}

void WriteValues(FieldWriter& w, const std::vector<StreamValue>& values) {
    w.List(values, [](FieldWriter& iw, const StreamValue& v) { Write(iw, v); });
}
void ReadValues(FieldReader& r, std::vector<StreamValue>& values) {
    r.List(values, kMaxStreamValues, "values",
           [](FieldReader& ir, StreamValue& v) { ir.Value(v, "value"); });
}

void Write(FieldWriter& w, const Member& m) {
    w.Struct(3);
    w.Int(m.actor);
    w.String(m.nickname);
    w.Bool(m.verified);
}
void Read(FieldReader& r, Member& m) {
    FieldReader f = r.Struct(3, "member");
    f.Integer<std::int32_t>(m.actor, 1, INT32_MAX, "actor");
    f.String(m.nickname, kMaxNicknameBytes, kName, "nickname");
    f.Bool(m.verified, "verified");
    f.Finish();
}

void Write(FieldWriter& w, const RoomInfo& room) {
    w.Struct(4);
    w.String(room.name);
    w.Int(room.playerCount);
    w.Int(room.maxPlayers);
    w.Bool(room.open);
}
void Read(FieldReader& r, RoomInfo& room) {
    FieldReader f = r.Struct(4, "room");
    f.String(room.name, kMaxRoomNameBytes, kName, "room name");
    f.Integer<std::int32_t>(room.playerCount, 0, kMaxPlayersPerRoom, "player count");
    f.Integer<std::int32_t>(room.maxPlayers, 1, kMaxPlayersPerRoom, "max players");
    f.Bool(room.open, "open");
    f.Finish();
}

void Write(FieldWriter& w, const LeaderboardEntry& e) {
    w.Struct(3);
    w.Int(e.rank);
    w.Int(e.score);
    w.String(e.userId);
}
void Read(FieldReader& r, LeaderboardEntry& e) {
    FieldReader f = r.Struct(3, "entry");
    f.Integer<std::int32_t>(e.rank, 0, INT32_MAX, "rank");
    f.Int(e.score, INT64_MIN, INT64_MAX, "score");
    f.String(e.userId, kMaxUserNameBytes, kName, "user id");
    f.Finish();
}

// --- messages ---

template <class T>
concept EmptyMessage = std::is_empty_v<T>;

template <EmptyMessage T>
void Write(FieldWriter& w, const T&) {
    w.Struct(0);
}
template <EmptyMessage T>
void Read(FieldReader& r, T&) {
    r.Struct(0, "message").Finish();
}

void Write(FieldWriter& w, const Hello& m) {
    w.Struct(4);
    w.String(m.gameVersion);
    w.String(m.nickname);
    w.Bin(m.clientNonce);
    if (m.identity) {
        w.Struct(3);
        w.String(m.identity->userName);
        w.Bin(m.identity->publicKey);
        w.Bin(m.identity->signature);
    } else {
        w.Nil();
    }
}
void Read(FieldReader& r, Hello& m) {
    FieldReader f = r.Struct(4, "hello");
    f.String(m.gameVersion, kMaxGameVersionBytes, kName, "game version");
    f.String(m.nickname, kMaxNicknameBytes, kName, "nickname");
    f.Bin(m.clientNonce, kNonceBytes, kNonceBytes, "client nonce");
    if (f.SkipNil()) {
        m.identity.reset();
    } else {
        HelloIdentity identity;
        FieldReader i = f.Struct(3, "identity");
        i.String(identity.userName, kMaxUserNameBytes, kName, "user name");
        i.Bin(identity.publicKey, kKeyBytes, kKeyBytes, "public key");
        i.Bin(identity.signature, kSignatureBytes, kSignatureBytes, "signature");
        i.Finish();
        m.identity = std::move(identity);
    }
    f.Finish();
}

void Write(FieldWriter& w, const LegacyProof& m) {
    w.Struct(1);
    w.Bin(m.proof);
}
void Read(FieldReader& r, LegacyProof& m) {
    FieldReader f = r.Struct(1, "legacy proof");
    // Empty: the client has no older secret to prove.
    f.Bin(m.proof, 0, kProofBytes, "proof");
    f.Finish();
    if (f.Ok() && !m.proof.empty() && m.proof.size() != kProofBytes) {
        f.Fail("proof: " + std::to_string(m.proof.size()) + " bytes, expected 0 or " +
               std::to_string(kProofBytes));
    }
}

void Write(FieldWriter& w, const Welcome& m) {
    w.Struct(2);
    w.Bool(m.verified);
    w.Bin(m.signature);
}
void Read(FieldReader& r, Welcome& m) {
    FieldReader f = r.Struct(2, "welcome");
    f.Bool(m.verified, "verified");
    f.Bin(m.signature, kSignatureBytes, kSignatureBytes, "signature");
    f.Finish();
}

void Write(FieldWriter& w, const Challenge& m) {
    w.Struct(2);
    w.Bin(m.nonce);
    w.Bin(m.serverKey);
}
void Read(FieldReader& r, Challenge& m) {
    FieldReader f = r.Struct(2, "challenge");
    f.Bin(m.nonce, kNonceBytes, kNonceBytes, "nonce");
    f.Bin(m.serverKey, kKeyBytes, kKeyBytes, "server key");
    f.Finish();
}

void Write(FieldWriter& w, const LegacyProofRequest& m) {
    w.Struct(1);
    w.Bin(m.salt);
}
void Read(FieldReader& r, LegacyProofRequest& m) {
    FieldReader f = r.Struct(1, "legacy proof request");
    f.Bin(m.salt, 1, kMaxSaltBytes, "salt");
    f.Finish();
}

void Write(FieldWriter& w, const CreateRoom& m) {
    w.Struct(4);
    w.String(m.name);
    w.Bool(m.visible);
    w.Bool(m.open);
    w.Int(m.maxPlayers);
}
void Read(FieldReader& r, CreateRoom& m) {
    FieldReader f = r.Struct(4, "create room");
    f.String(m.name, kMaxRoomNameBytes, kName, "room name");
    f.Bool(m.visible, "visible");
    f.Bool(m.open, "open");
    f.Integer<std::int32_t>(m.maxPlayers, INT32_MIN, INT32_MAX, "max players");
    f.Finish();
}

void Write(FieldWriter& w, const JoinRoom& m) {
    w.Struct(1);
    w.String(m.name);
}
void Read(FieldReader& r, JoinRoom& m) {
    FieldReader f = r.Struct(1, "join room");
    f.String(m.name, kMaxRoomNameBytes, kName, "room name");
    f.Finish();
}

void Write(FieldWriter& w, const Instantiate& m) {
    w.Struct(4);
    w.Uint(m.objectId);
    w.Int(m.owner);
    w.String(m.templateName);
    Write(w, m.transform);
}
void Read(FieldReader& r, Instantiate& m) {
    FieldReader f = r.Struct(4, "instantiate");
    f.Integer<std::uint32_t>(m.objectId, 1, UINT32_MAX, "object id");
    f.Integer<std::int32_t>(m.owner, 1, INT32_MAX, "owner");
    f.String(m.templateName, kMaxTemplateNameBytes, kName, "template name");
    Read(f, m.transform);
    f.Finish();
    if (f.Ok() && m.templateName.empty()) f.Fail("instantiate: empty template name");
}

void Write(FieldWriter& w, const DestroyObject& m) {
    w.Struct(1);
    w.Uint(m.objectId);
}
void Read(FieldReader& r, DestroyObject& m) {
    FieldReader f = r.Struct(1, "destroy");
    f.Integer<std::uint32_t>(m.objectId, 1, UINT32_MAX, "object id");
    f.Finish();
}

void Write(FieldWriter& w, const ObjectState& m) {
    w.Struct(3);
    w.Uint(m.objectId);
    WriteValues(w, m.values);
    if (m.transform) {
        Write(w, *m.transform);
    } else {
        w.Nil();
    }
}
void Read(FieldReader& r, ObjectState& m) {
    FieldReader f = r.Struct(3, "state");
    f.Integer<std::uint32_t>(m.objectId, 1, UINT32_MAX, "object id");
    ReadValues(f, m.values);
    if (!f.SkipNil()) {
        Transform transform;
        Read(f, transform);
        if (f.Ok()) m.transform = transform;
    }
    f.Finish();
}

void Write(FieldWriter& w, const LeaderboardRead& m) {
    w.Struct(4);
    w.Uint(m.requestId);
    w.String(m.board);
    w.Uint(static_cast<std::uint8_t>(m.start));
    w.Int(m.limit);
}
void Read(FieldReader& r, LeaderboardRead& m) {
    FieldReader f = r.Struct(4, "leaderboard read");
    f.Integer<std::uint32_t>(m.requestId, 0, UINT32_MAX, "request id");
    f.String(m.board, kMaxBoardNameBytes, kName, "board");
    std::uint8_t start = 0;
    f.Integer<std::uint8_t>(start, 0, 1, "start");
    m.start = static_cast<LeaderboardStart>(start);
    f.Integer<std::int32_t>(m.limit, 1, static_cast<std::int32_t>(kMaxLeaderboardEntries), "limit");
    f.Finish();
}

void Write(FieldWriter& w, const LeaderboardReadNext& m) {
    w.Struct(2);
    w.Uint(m.requestId);
    w.String(m.cursor);
}
void Read(FieldReader& r, LeaderboardReadNext& m) {
    FieldReader f = r.Struct(2, "leaderboard next");
    f.Integer<std::uint32_t>(m.requestId, 0, UINT32_MAX, "request id");
    f.String(m.cursor, kMaxCursorBytes, kText, "cursor");
    f.Finish();
}

void Write(FieldWriter& w, const LeaderboardWrite& m) {
    w.Struct(4);
    w.Uint(m.requestId);
    w.String(m.board);
    w.Int(m.score);
    w.Bool(m.force);
}
void Read(FieldReader& r, LeaderboardWrite& m) {
    FieldReader f = r.Struct(4, "leaderboard write");
    f.Integer<std::uint32_t>(m.requestId, 0, UINT32_MAX, "request id");
    f.String(m.board, kMaxBoardNameBytes, kName, "board");
    f.Int(m.score, INT64_MIN, INT64_MAX, "score");
    f.Bool(m.force, "force");
    f.Finish();
}

void Write(FieldWriter& w, const RoomList& m) {
    w.Struct(1);
    w.List(m.rooms, [](FieldWriter& iw, const RoomInfo& room) { Write(iw, room); });
}
void Read(FieldReader& r, RoomList& m) {
    FieldReader f = r.Struct(1, "room list");
    f.List(m.rooms, kMaxListedRooms, "rooms",
           [](FieldReader& ir, RoomInfo& room) { Read(ir, room); });
    f.Finish();
}

void Write(FieldWriter& w, const RoomJoined& m) {
    w.Struct(6);
    w.String(m.roomName);
    w.Bool(m.created);
    w.Int(m.localActor);
    w.Int(m.masterActor);
    w.List(m.members, [](FieldWriter& iw, const Member& member) { Write(iw, member); });
    w.List(m.objects, [](FieldWriter& iw, const Instantiate& object) { Write(iw, object); });
}
void Read(FieldReader& r, RoomJoined& m) {
    FieldReader f = r.Struct(6, "room joined");
    f.String(m.roomName, kMaxRoomNameBytes, kName, "room name");
    f.Bool(m.created, "created");
    f.Integer<std::int32_t>(m.localActor, 1, INT32_MAX, "local actor");
    f.Integer<std::int32_t>(m.masterActor, 1, INT32_MAX, "master actor");
    f.List(m.members, static_cast<std::size_t>(kMaxPlayersPerRoom), "members",
           [](FieldReader& ir, Member& member) { Read(ir, member); });
    f.List(m.objects, kMaxObjectsPerRoom, "objects",
           [](FieldReader& ir, Instantiate& object) { Read(ir, object); });
    f.Finish();
}

template <class T>
concept FailedMessage = std::is_same_v<T, CreateRoomFailed> || std::is_same_v<T, JoinRoomFailed>;

template <FailedMessage T>
void Write(FieldWriter& w, const T& m) {
    w.Struct(2);
    w.Int(m.code);
    w.String(m.message);
}
template <FailedMessage T>
void Read(FieldReader& r, T& m) {
    FieldReader f = r.Struct(2, "room failure");
    f.template Integer<std::int32_t>(m.code, INT32_MIN, INT32_MAX, "code");
    f.String(m.message, kMaxMessageTextBytes, kText, "message");
    f.Finish();
}

template <class T>
concept PlayerMessage = std::is_same_v<T, PlayerEntered> || std::is_same_v<T, PlayerLeft>;

template <PlayerMessage T>
void Write(FieldWriter& w, const T& m) {
    w.Struct(1);
    Write(w, m.player);
}
template <PlayerMessage T>
void Read(FieldReader& r, T& m) {
    FieldReader f = r.Struct(1, "player");
    Read(f, m.player);
    f.Finish();
}

void Write(FieldWriter& w, const MasterClientChanged& m) {
    w.Struct(1);
    w.Int(m.masterActor);
}
void Read(FieldReader& r, MasterClientChanged& m) {
    FieldReader f = r.Struct(1, "master client");
    f.Integer<std::int32_t>(m.masterActor, 1, INT32_MAX, "master actor");
    f.Finish();
}

void Write(FieldWriter& w, const Disconnect& m) {
    w.Struct(2);
    w.Uint(static_cast<std::uint32_t>(m.cause));
    w.String(m.message);
}
void Read(FieldReader& r, Disconnect& m) {
    FieldReader f = r.Struct(2, "disconnect");
    std::uint32_t cause = 0;
    f.Integer<std::uint32_t>(cause, 0, kLastDisconnectCause, "cause");
    m.cause = static_cast<DisconnectCause>(cause);
    f.String(m.message, kMaxMessageTextBytes, kText, "message");
    f.Finish();
}

void Write(FieldWriter& w, const LeaderboardAnswer& m) {
    w.Struct(6);
    w.Uint(m.requestId);
    w.Bool(m.error);
    w.String(m.errorText);
    w.List(m.entries, [](FieldWriter& iw, const LeaderboardEntry& e) { Write(iw, e); });
    w.Bool(m.hasNextPage);
    w.String(m.cursor);
}
void Read(FieldReader& r, LeaderboardAnswer& m) {
    FieldReader f = r.Struct(6, "leaderboard answer");
    f.Integer<std::uint32_t>(m.requestId, 0, UINT32_MAX, "request id");
    f.Bool(m.error, "error");
    f.String(m.errorText, kMaxMessageTextBytes, kText, "error text");
    f.List(m.entries, kMaxLeaderboardEntries, "entries",
           [](FieldReader& ir, LeaderboardEntry& e) { Read(ir, e); });
    f.Bool(m.hasNextPage, "has next page");
    f.String(m.cursor, kMaxCursorBytes, kText, "cursor");
    f.Finish();
}

// --- framing ---

// Bounds the allocations msgpack makes before a field is looked at.
msgpack::unpack_limit Limits() {
    constexpr std::size_t kMaxArray = 128;
    constexpr std::size_t kMaxDepth = 8;
    return msgpack::unpack_limit(kMaxArray, 0, kMaxPacketBytes, kMaxPacketBytes, 0, kMaxDepth);
}

template <class Message>
Bytes Encode(const Message& message) {
    Bytes out;
    out.reserve(64);
    FieldWriter w(out);
    w.Struct(2);
    w.Uint(message.index());
    std::visit([&](const auto& m) { Write(w, m); }, message);
    return out;
}

template <class Message, std::size_t... I>
Message ReadAlternative(std::size_t tag, FieldReader& r, std::index_sequence<I...>) {
    Message message;
    ((tag == I ? (void)Read(r, message.template emplace<I>()) : (void)0), ...);
    return message;
}

// Runs read over the single msgpack object the bytes must hold; any exception msgpack raises on
// malformed input ends as the error.
template <class T, class F>
DecodeResult<T> DecodeObject(std::span<const std::uint8_t> bytes, F&& read) {
    if (bytes.empty()) return DecodeResult<T>::Failure("empty message");
    if (bytes.size() > kMaxPacketBytes) return DecodeResult<T>::Failure("message too large");
    try {
        std::size_t offset = 0;
        msgpack::object_handle handle =
            msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset,
                            nullptr, nullptr, Limits());
        if (offset != bytes.size()) return DecodeResult<T>::Failure("trailing bytes");
        std::string error;
        FieldReader top(&handle.get(), 1, &error);
        T value = read(top);
        top.Finish();
        if (!error.empty()) return DecodeResult<T>::Failure(std::move(error));
        return DecodeResult<T>::Success(std::move(value));
    } catch (const std::exception& e) {
        return DecodeResult<T>::Failure(std::string("malformed msgpack: ") + e.what());
    }
}

template <class Message>
DecodeResult<Message> Decode(std::span<const std::uint8_t> bytes) {
    return DecodeObject<Message>(bytes, [](FieldReader& top) {
        FieldReader f = top.Struct(2, "message");
        std::size_t tag = 0;
        f.Integer<std::size_t>(tag, 0, std::variant_size_v<Message> - 1, "message tag");
        Message message;
        if (f.Ok()) {
            message = ReadAlternative<Message>(
                tag, f, std::make_index_sequence<std::variant_size_v<Message>>{});
        }
        f.Finish();
        return message;
    });
}

}  // namespace

Bytes EncodeClientMessage(const ClientMessage& message) { return Encode(message); }
Bytes EncodeServerMessage(const ServerMessage& message) { return Encode(message); }

DecodeResult<ClientMessage> DecodeClientMessage(std::span<const std::uint8_t> bytes) {
    return Decode<ClientMessage>(bytes);
}

DecodeResult<ServerMessage> DecodeServerMessage(std::span<const std::uint8_t> bytes) {
    return Decode<ServerMessage>(bytes);
}

Bytes EncodeStreamValues(const std::vector<StreamValue>& values) {
    Bytes out;
    FieldWriter w(out);
    WriteValues(w, values);
    return out;
}

DecodeResult<std::vector<StreamValue>> DecodeStreamValues(std::span<const std::uint8_t> bytes) {
    return DecodeObject<std::vector<StreamValue>>(bytes, [](FieldReader& top) {
        std::vector<StreamValue> values;
        ReadValues(top, values);
        return values;
    });
}

}  // namespace salvo::net
