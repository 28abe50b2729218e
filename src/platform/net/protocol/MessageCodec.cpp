// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/protocol/MessageCodec.h"

#include <algorithm>
#include <exception>
#include <msgpack.hpp>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/net/protocol/FieldReader.h"
#include "platform/net/protocol/FieldWriter.h"
#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/net/protocol/TextSafety.h"

namespace salvo::net {
namespace {

// Turns client and server messages into msgpack bytes and back, with the same overloaded Fields
// functions serving both directions. Encode writes the variant's index as a tag, then runs the
// held alternative's field function over a FieldWriter. Decoding goes through DecodeObject, which
// unpacks the bytes under limits and gives a FieldReader to Decode; that reads the tag, and
// ReadAlternative builds the matching alternative and fills it. The order of calls in a field
// function is the wire order, so moving a line changes the format for both peers. Problems found
// while reading gather in one error string that DecodeObject checks last.
constexpr auto kName = StringKind::Name;
constexpr auto kText = StringKind::Text;

// Each record and message is described once, by a field function over a FieldReader or a
// FieldWriter; the bounds are the reader's and sit on the field's own line.

// --- records ---

template <class Io>
void Fields(Io& io, Vector3& v) {
    // The count is the length of the record's array and has to match the field calls before
    // Finish; a new field means raising it too.
    auto f = io.Struct(3, "vector");
    f.Float(v.x, "x");
    f.Float(v.y, "y");
    f.Float(v.z, "z");
    f.Finish();
}

template <class Io>
void Fields(Io& io, Quaternion& q) {
    auto f = io.Struct(4, "rotation");
    f.Float(q.x, "x");
    f.Float(q.y, "y");
    f.Float(q.z, "z");
    f.Float(q.w, "w");
    f.Finish();
}

template <class Io>
void Fields(Io& io, Transform& t) {
    // Counts two fields, not seven numbers: the vector and the rotation are arrays of their own,
    // giving [[x, y, z], [x, y, z, w]].
    auto f = io.Struct(2, "transform");
    Fields(f, t.position);
    Fields(f, t.rotation);
    f.Finish();
}

template <class Io>
void Values(Io& io, std::vector<StreamValue>& values) {
    // Shared by ObjectState and the two stream-value functions at the end, so a tick's values have
    // the same form inside a message and alone.
    io.List(values, kMaxStreamValues, "values",
            [](auto& item, StreamValue& value) { item.Value(value, "value"); });
}

template <class Io>
void Fields(Io& io, Member& m) {
    auto f = io.Struct(3, "member");
    // Actors count from 1. A default Member has actor 0, so one that was never filled in does not
    // get past the reader.
    f.Integer(m.actor, 1, INT32_MAX, "actor");
    f.String(m.nickname, kMaxNicknameBytes, kName, "nickname");
    f.Bool(m.verified, "verified");
    f.Finish();
}

template <class Io>
void Fields(Io& io, RoomInfo& room) {
    auto f = io.Struct(4, "room");
    f.String(room.name, kMaxRoomNameBytes, kName, "room name");
    f.Integer(room.playerCount, 0, kMaxPlayersPerRoom, "player count");
    f.Integer(room.maxPlayers, 1, kMaxPlayersPerRoom, "max players");
    f.Bool(room.open, "open");
    f.Finish();
}

template <class Io>
void Fields(Io& io, LeaderboardEntry& e) {
    auto f = io.Struct(3, "entry");
    f.Integer(e.rank, 0, INT32_MAX, "rank");
    f.Integer(e.score, INT64_MIN, INT64_MAX, "score");
    f.String(e.userId, kMaxUserNameBytes, kName, "user id");
    f.Finish();
}

template <class Io>
void Fields(Io& io, HelloIdentity& i) {
    auto f = io.Struct(3, "identity");
    f.String(i.userName, kMaxUserNameBytes, kName, "user name");
    // An equal minimum and maximum make the length exact: 32 bytes pass, 31 or 33 do not.
    f.Bin(i.publicKey, kKeyBytes, kKeyBytes, "public key");
    f.Bin(i.signature, kSignatureBytes, kSignatureBytes, "signature");
    f.Finish();
}

template <class Io>
void Fields(Io& io, Instantiate& m) {
    auto f = io.Struct(4, "instantiate");
    // Only 0 is ruled out here. Whether the id lies in the owner's own range, 1001 and up for
    // actor 1, is not a question for the codec.
    f.Integer(m.objectId, 1, UINT32_MAX, "object id");
    f.Integer(m.owner, 1, INT32_MAX, "owner");
    f.String(m.templateName, kMaxTemplateNameBytes, kName, "template name");
    Fields(f, m.transform);
    f.Finish();
    // String takes only an upper bound on the length, so an empty name needs this check of its
    // own.
    f.Require(!m.templateName.empty(), "instantiate: empty template name");
}

template <class Io>
void Fields(Io& io, FleetReveal& m) {
    auto f = io.Struct(2, "fleet");
    f.Integer(m.actor, 1, INT32_MAX, "actor");
    f.String(m.placement, kMaxStringValueBytes, kText, "placement");
    f.Finish();
}

// Hands a list item or an optional record to its own field function.
constexpr auto kRecord = [](auto& io, auto& record) { Fields(io, record); };

// --- messages ---

template <class T>
concept EmptyMessage = std::is_empty_v<T>;

// Picked for a message struct without data members, which therefore needs no function of its own.
// JoinLobby, at index 1 of ClientMessage, becomes [1, []]: the empty field array is still there,
// so the outer array has two elements for every message.
template <class Io, EmptyMessage T>
void Fields(Io& io, T&) {
    io.Struct(0, "message").Finish();
}

template <class Io>
void Fields(Io& io, Hello& m) {
    auto f = io.Struct(4, "hello");
    f.String(m.gameVersion, kMaxGameVersionBytes, kName, "game version");
    f.String(m.nickname, kMaxNicknameBytes, kName, "nickname");
    f.Bin(m.clientNonce, kNonceBytes, kNonceBytes, "client nonce");
    // The identity counts as one of the four fields whether or not it is set. kRecord finds Fields
    // by unqualified name, and argument-dependent lookup does not look into an unnamed namespace,
    // so a record's field function must be declared above kRecord.
    f.Optional(m.identity, "identity", kRecord);
    f.Finish();
}

template <class Io>
void Fields(Io& io, LegacyProof& m) {
    auto f = io.Struct(1, "legacy proof");
    // Empty: the client has no older secret to prove.
    f.Bin(m.proof, 0, kProofBytes, "proof");
    f.Finish();
    // Bin lets through every length from 0 to 32, and this leaves only the two ends. A proof of 20
    // bytes passes the line above and fails here with "proof: 20 bytes, expected 0 or 32".
    f.Require(m.proof.empty() || m.proof.size() == kProofBytes,
              "proof: " + std::to_string(m.proof.size()) + " bytes, expected 0 or " +
                  std::to_string(kProofBytes));
}

template <class Io>
void Fields(Io& io, Welcome& m) {
    auto f = io.Struct(2, "welcome");
    f.Bool(m.verified, "verified");
    f.Bin(m.signature, kSignatureBytes, kSignatureBytes, "signature");
    f.Finish();
}

template <class Io>
void Fields(Io& io, Challenge& m) {
    auto f = io.Struct(2, "challenge");
    f.Bin(m.nonce, kNonceBytes, kNonceBytes, "nonce");
    f.Bin(m.serverKey, kKeyBytes, kKeyBytes, "server key");
    f.Finish();
}

template <class Io>
void Fields(Io& io, LegacyProofRequest& m) {
    auto f = io.Struct(1, "legacy proof request");
    // Unlike the proof, a salt may not be empty: the lower bound is 1.
    f.Bin(m.salt, 1, kMaxSaltBytes, "salt");
    f.Finish();
}

template <class Io>
void Fields(Io& io, CreateRoom& m) {
    auto f = io.Struct(4, "create room");
    f.String(m.name, kMaxRoomNameBytes, kName, "room name");
    f.Bool(m.visible, "visible");
    f.Bool(m.open, "open");
    // Any 32-bit number decodes, so 0 or 100 players is not a malformed message.
    // kMaxPlayersPerRoom is not applied here; code that takes the request has to judge the value
    // itself.
    f.Integer(m.maxPlayers, INT32_MIN, INT32_MAX, "max players");
    f.Finish();
}

template <class Io>
void Fields(Io& io, JoinRoom& m) {
    auto f = io.Struct(1, "join room");
    f.String(m.name, kMaxRoomNameBytes, kName, "room name");
    f.Finish();
}

template <class Io>
void Fields(Io& io, DestroyObject& m) {
    auto f = io.Struct(1, "destroy");
    f.Integer(m.objectId, 1, UINT32_MAX, "object id");
    f.Finish();
}

template <class Io>
void Fields(Io& io, ObjectState& m) {
    auto f = io.Struct(3, "state");
    f.Integer(m.objectId, 1, UINT32_MAX, "object id");
    // Adds the values as one nested array, which is why the struct counts three fields however
    // many values there are.
    Values(f, m.values);
    f.Optional(m.transform, "transform", kRecord);
    f.Finish();
}

template <class Io>
void Fields(Io& io, LeaderboardRead& m) {
    auto f = io.Struct(4, "leaderboard read");
    f.Integer(m.requestId, 0, UINT32_MAX, "request id");
    f.String(m.board, kMaxBoardNameBytes, kName, "board");
    // The bound is the last enumerator. One added after CenteredOnUser is refused by the reader
    // until this line names it.
    f.Enum(m.start, LeaderboardStart::CenteredOnUser, "start");
    f.Integer(m.limit, 1, static_cast<std::int32_t>(kMaxLeaderboardEntries), "limit");
    f.Finish();
}

template <class Io>
void Fields(Io& io, LeaderboardReadNext& m) {
    auto f = io.Struct(2, "leaderboard next");
    f.Integer(m.requestId, 0, UINT32_MAX, "request id");
    f.String(m.cursor, kMaxCursorBytes, kText, "cursor");
    f.Finish();
}

template <class Io>
void Fields(Io& io, RoomListPage& m) {
    auto f = io.Struct(1, "room list page");
    // Pages count from 0, so the highest of the 128 is 127.
    f.Integer(m.page, 0, kMaxRoomListPages - 1, "page");
    f.Finish();
}

template <class Io>
void Fields(Io& io, QuickChat& m) {
    auto f = io.Struct(1, "quick chat");
    // With 12 lines the valid numbers are 0 to 11; a receiver can index a table of kQuickChatLines
    // entries with a decoded phrase.
    f.Integer(m.phrase, 0, kQuickChatLines - 1, "phrase");
    f.Finish();
}

template <class Io>
void Fields(Io& io, QuickChatFrom& m) {
    auto f = io.Struct(2, "quick chat from");
    f.Integer(m.actor, 1, INT32_MAX, "actor");
    f.Integer(m.phrase, 0, kQuickChatLines - 1, "phrase");
    f.Finish();
}

template <class Io>
void Fields(Io& io, LeaderboardWrite& m) {
    auto f = io.Struct(4, "leaderboard write");
    f.Integer(m.requestId, 0, UINT32_MAX, "request id");
    f.String(m.board, kMaxBoardNameBytes, kName, "board");
    f.Integer(m.score, INT64_MIN, INT64_MAX, "score");
    f.Bool(m.force, "force");
    f.Finish();
}

template <class Io>
void Fields(Io& io, RoomList& m) {
    auto f = io.Struct(1, "room list");
    // The cap is 64 rooms, well above the 8 of one page, so a list that is not split into pages
    // fits as well.
    f.List(m.rooms, kMaxListedRooms, "rooms", kRecord);
    f.Finish();
}

template <class Io>
void Fields(Io& io, RoomListDetails& m) {
    auto f = io.Struct(3, "room list details");
    f.Integer(m.page, 0, kMaxRoomListPages - 1, "page");
    f.Integer(m.pageCount, 1, kMaxRoomListPages, "page count");
    f.Integer(m.ownerVerified, 0, UINT32_MAX, "owner verified");
    f.Finish();
    // The two bounds above are checked apart, so their relation needs its own test: page 2 of 3
    // passes, page 3 of 3 does not, as pages count from 0.
    f.Require(m.page < m.pageCount, "room list details: page past the page count");
}

template <class Io>
void Fields(Io& io, RoomJoined& m) {
    auto f = io.Struct(6, "room joined");
    f.String(m.roomName, kMaxRoomNameBytes, kName, "room name");
    f.Bool(m.created, "created");
    f.Integer(m.localActor, 1, INT32_MAX, "local actor");
    f.Integer(m.masterActor, 1, INT32_MAX, "master actor");
    // The cast is there because the player limit is a signed constant while List is given its
    // other caps as std::size_t.
    f.List(m.members, static_cast<std::size_t>(kMaxPlayersPerRoom), "members", kRecord);
    f.List(m.objects, kMaxObjectsPerRoom, "objects", kRecord);
    f.Finish();
}

template <class T>
concept FailedMessage = std::is_same_v<T, CreateRoomFailed> || std::is_same_v<T, JoinRoomFailed>;

// Both failures have the same fields and share this function. Their bytes differ only in the tag,
// 4 for CreateRoomFailed and 5 for JoinRoomFailed.
template <class Io, FailedMessage T>
void Fields(Io& io, T& m) {
    auto f = io.Struct(2, "room failure");
    // Not limited to the values of RoomError: a code this build has no name for still decodes, so
    // a switch over it needs a fallback.
    f.Integer(m.code, INT32_MIN, INT32_MAX, "code");
    f.String(m.message, kMaxMessageTextBytes, kText, "message");
    f.Finish();
}

template <class T>
concept PlayerMessage = std::is_same_v<T, PlayerEntered> || std::is_same_v<T, PlayerLeft>;

template <class Io, PlayerMessage T>
void Fields(Io& io, T& m) {
    auto f = io.Struct(1, "player");
    // The member stays a nested record, so PlayerEntered is [7, [[actor, nickname, verified]]] and
    // not a flat list of the three fields.
    Fields(f, m.player);
    f.Finish();
}

template <class Io>
void Fields(Io& io, MasterClientChanged& m) {
    auto f = io.Struct(1, "master client");
    f.Integer(m.masterActor, 1, INT32_MAX, "master actor");
    f.Finish();
}

template <class Io>
void Fields(Io& io, Disconnect& m) {
    auto f = io.Struct(2, "disconnect");
    // kLastDisconnectCause has to grow with the enum, or the reader refuses the new cause.
    f.Enum(m.cause, static_cast<DisconnectCause>(kLastDisconnectCause), "cause");
    f.String(m.message, kMaxMessageTextBytes, kText, "message");
    f.Finish();
}

template <class Io>
void Fields(Io& io, LeaderboardAnswer& m) {
    auto f = io.Struct(6, "leaderboard answer");
    f.Integer(m.requestId, 0, UINT32_MAX, "request id");
    f.Bool(m.error, "error");
    f.String(m.errorText, kMaxMessageTextBytes, kText, "error text");
    // The same cap as the limit of a LeaderboardRead, so the largest page a client may ask for
    // fits in one answer.
    f.List(m.entries, kMaxLeaderboardEntries, "entries", kRecord);
    f.Bool(m.hasNextPage, "has next page");
    f.String(m.cursor, kMaxCursorBytes, kText, "cursor");
    f.Finish();
}

template <class Io>
void Fields(Io& io, Redirect& m) {
    auto f = io.Struct(3, "redirect");
    f.String(m.host, kMaxHostBytes, kName, "host");
    // Port 0, the value of a default Redirect, is refused.
    f.Integer(m.port, 1, UINT16_MAX, "port");
    f.Bin(m.serverKey, kKeyBytes, kKeyBytes, "server key");
    f.Finish();
    f.Require(IsHostText(m.host), "redirect: the host is not a host name or address");
}

template <class Io>
void Fields(Io& io, WatchRoom& m) {
    auto f = io.Struct(1, "watch room");
    f.String(m.name, kMaxRoomNameBytes, kName, "room name");
    f.Finish();
}

template <class Io>
void Fields(Io& io, WatchJoined& m) {
    auto f = io.Struct(3, "watch joined");
    f.String(m.roomName, kMaxRoomNameBytes, kName, "room name");
    f.List(m.players, static_cast<std::size_t>(kMaxPlayersPerRoom), "players", kRecord);
    f.Integer(m.watchers, 0, kMaxWatchersPerRoom, "watchers");
    f.Finish();
}

template <class Io>
void Fields(Io& io, MatchShot& m) {
    auto f = io.Struct(5, "match shot");
    f.Integer(m.actor, 1, INT32_MAX, "actor");
    // Columns and rows count from 1 to 10, so code that indexes an array with them has to subtract
    // 1.
    f.Integer(m.col, 1, 10, "column");
    f.Integer(m.row, 1, 10, "row");
    f.Bool(m.hit, "hit");
    // One byte at most: either empty or a single ASCII character, since any other character takes
    // two or more bytes in UTF-8.
    f.String(m.sunk, 1, kName, "sunk");
    f.Finish();
}

template <class Io>
void Fields(Io& io, MatchOver& m) {
    auto f = io.Struct(2, "match over");
    // Allows 0, unlike the other actor fields, because a match can end without a winner.
    f.Integer(m.winnerActor, 0, INT32_MAX, "winner");
    f.List(m.fleets, static_cast<std::size_t>(kMaxPlayersPerRoom), "fleets", kRecord);
    f.Finish();
}

template <class Io>
void Fields(Io& io, Watchers& m) {
    auto f = io.Struct(1, "watchers");
    f.Integer(m.count, 0, kMaxWatchersPerRoom, "count");
    f.Finish();
}

// --- framing ---

// Bounds the allocations msgpack makes before a field is looked at.
msgpack::unpack_limit Limits() {
    // Has to stay at or above the longest list a field function accepts, now the 64 rooms of
    // RoomList; otherwise unpacking fails before that list's own cap is looked at.
    constexpr std::size_t kMaxArray = 128;
    // RoomJoined nests six arrays: message, fields, objects, instantiate, transform, vector.
    // Deeper records need this checked again.
    constexpr std::size_t kMaxDepth = 8;
    // The arguments are array, map, string, binary, extension and depth. The zeros rule out maps
    // and extensions with any content, which the format does not use; no string or binary can be
    // longer than its packet.
    return msgpack::unpack_limit(kMaxArray, 0, kMaxPacketBytes, kMaxPacketBytes, 0, kMaxDepth);
}

// The field functions take what they write by non-const reference, as the reader fills it; the
// writer only reads through it.
template <class T>
T& Writable(const T& value) {
    // Use it only in front of a FieldWriter. Over a FieldReader the field function would write
    // into an object its caller holds as const.
    return const_cast<T&>(value);
}

template <class Message>
Bytes Encode(const Message& message) {
    Bytes out;
    // Only a starting capacity to spare small messages some reallocations; longer ones grow the
    // vector.
    out.reserve(64);
    ByteSink sink{out};
    BytePacker packer(sink);
    FieldWriter top(packer);
    auto f = top.Struct(2, "message");
    // The 0, 0 bounds do not restrict the tag, as only a reader applies them.
    f.Integer<std::size_t>(message.index(), 0, 0, "message tag");
    std::visit([&](const auto& m) { Fields(f, Writable(m)); }, message);
    return out;
}

template <class Message, std::size_t... I>
Message ReadAlternative(std::size_t tag, FieldReader& r, std::index_sequence<I...>) {
    Message message;
    ((tag == I ? (void)Fields(r, message.template emplace<I>()) : (void)0), ...);
    // Exactly one index equals a tag in range.
    return message;
}

// Runs read over the single msgpack object the bytes must hold; any exception msgpack raises on
// malformed input ends as the error.
template <class T, class F>
DecodeResult<T> DecodeObject(std::span<const std::uint8_t> bytes, F&& read) {
    // Both size checks come before msgpack sees the bytes; a packet of exactly 4096 bytes still
    // passes.
    if (bytes.empty()) return DecodeResult<T>::Failure("empty message");
    if (bytes.size() > kMaxPacketBytes) return DecodeResult<T>::Failure("message too large");
    try {
        std::size_t offset = 0;
        msgpack::object_handle handle =
            msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset,
                            nullptr, nullptr, Limits());
        // unpack stops after the first object and leaves its end in offset. Without this test
        // anything behind that object would be dropped unnoticed.
        if (offset != bytes.size()) return DecodeResult<T>::Failure("trailing bytes");
        std::string error;
        // Presents the one unpacked object as a sequence of length 1. The handle owns the memory
        // behind it and must outlive the reading.
        FieldReader top(&handle.get(), 1, &error);
        T value = read(top);
        // Has to run before the error is tested, so that what it reports counts too. The value is
        // built even when reading failed and is then discarded.
        top.Finish();
        if (!error.empty()) return DecodeResult<T>::Failure(std::move(error));
        return DecodeResult<T>::Success(std::move(value));
    } catch (const std::exception& e) {
        // The catch covers every std::exception, so an allocation that fails during reading is
        // reported under this prefix as well.
        return DecodeResult<T>::Failure(std::string("malformed msgpack: ") + e.what());
    }
}

template <class Message>
DecodeResult<Message> Decode(std::span<const std::uint8_t> bytes) {
    return DecodeObject<Message>(bytes, [](FieldReader& top) {
        FieldReader f = top.Struct(2, "message");
        std::size_t tag = 0;
        // The upper bound follows the variant: 14 for the 15 client messages, 23 for the 24 server
        // ones. Appending a message raises it without a change here.
        f.Integer<std::size_t>(tag, 0, std::variant_size_v<Message> - 1, "message tag");
        Message message;
        // After a failed tag read, tag may still be 0, and the fields would be taken for those of
        // the first alternative.
        if (f.Ok()) {
            message = ReadAlternative<Message>(
                tag, f, std::make_index_sequence<std::variant_size_v<Message>>{});
        }
        f.Finish();
        return message;
    });
}

}  // namespace

// Client and server tags are numbered separately: ObjectState is 7 from a client and 12 from the
// server. Bytes must go to the decoder of the same direction.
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
    ByteSink sink{out};
    BytePacker packer(sink);
    FieldWriter top(packer);
    // Writes the bare list, with no tag and no message array around it, so the message decoders
    // cannot read these bytes.
    Values(top, Writable(values));
    return out;
}

DecodeResult<std::vector<StreamValue>> DecodeStreamValues(std::span<const std::uint8_t> bytes) {
    // Shares the size, trailing-byte and exception handling of the messages, but reads the list
    // directly from the top.
    return DecodeObject<std::vector<StreamValue>>(bytes, [](FieldReader& top) {
        std::vector<StreamValue> values;
        Values(top, values);
        return values;
    });
}

}  // namespace salvo::net
