// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/net/protocol/MessageCodec.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::net {
namespace {

// Holds the message codec to its wire format and to its refusals. Two lists of samples, one for
// each direction, feed three checks: a message comes back equal after encoding and decoding, its
// bytes match recorded ones, and a shortened packet is refused. The other tests mostly encode a
// message that breaks one bound, or write bytes by hand, and expect the decoder to turn it down.
// The encoder lets such values through, so the bounds tested here are the decoder's. This
// transform is part of several samples, so changing it changes their recorded bytes.
const Transform kShot{{3.0f, 7.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

Bytes Filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

// A Hello without an identity. Version and nonce are in order, so when a test passes an odd
// nickname, the nickname is the only thing left to refuse.
Hello Anonymous(std::string nickname) {
    return Hello{"1", std::move(nickname), Filled(kNonceBytes, 1), std::nullopt};
}

// Takes key and signature at whatever length it is given, so the bounds test can hand in one that
// is a byte too long or too short.
Hello Claiming(std::string userName, Bytes key, Bytes signature) {
    Hello hello = Anonymous("ann");
    hello.identity = HelloIdentity{std::move(userName), std::move(key), std::move(signature)};
    return hello;
}

// Samples for the round trip, the recorded bytes and the shortened packets. Messages with optional
// parts appear both with and without them: Hello with and without an identity, ObjectState with
// and without a transform, a whole and an empty proof. The order matters, because the recorded
// strings are matched by position; a new sample needs its string at the same place.
std::vector<ClientMessage> EveryClientMessage() {
    return {
        Claiming("ann@salvo", Filled(kKeyBytes, 2), Filled(kSignatureBytes, 3)),
        Anonymous(""),
        JoinLobby{},
        CreateRoom{"1234", false, true, 2},
        JoinRoom{"ann"},
        LeaveRoom{},
        Instantiate{2001, 2, "MultiplayerCube", kShot},
        DestroyObject{2001},
        ObjectState{2001, {true, std::string("T11T12"), 3, 7, -2000000, false, false}, kShot},
        ObjectState{1001, {}, std::nullopt},
        LeaderboardRead{7, "Hard", LeaderboardStart::CenteredOnUser, 1},
        LeaderboardReadNext{8, "100:3:10:Hard"},
        LeaderboardWrite{9, "Easy", std::numeric_limits<std::int64_t>::min(), true},
        LegacyProof{Filled(kProofBytes, 4)},
        LegacyProof{},
        RoomListPage{3},
        QuickChat{7},
        WatchRoom{"1234"},
    };
}

// The server's counterpart, under the same rule of order. Several samples sit right on a limit
// that another test steps over, such as column 10 in MatchShot and 8 in Watchers, so the two
// together pin the limit from both sides. Instantiate, DestroyObject and ObjectState are in both
// lists, since they travel in both directions.
std::vector<ServerMessage> EveryServerMessage() {
    return {
        Welcome{true, Filled(kSignatureBytes, 5)},
        LobbyJoined{},
        RoomList{{{"ann", 1, 2, true}, {"bob", 2, 2, false}}},
        RoomJoined{
            "ann", true, 1, 1, {{1, "ann", true}}, {Instantiate{1001, 1, "MultiplayerCube", {}}}},
        CreateRoomFailed{static_cast<std::int32_t>(RoomError::NameTaken), "a room exists"},
        JoinRoomFailed{static_cast<std::int32_t>(RoomError::Full), "full"},
        RoomLeft{},
        PlayerEntered{{2, "bob", false}},
        PlayerLeft{{2, "bob", true}},
        MasterClientChanged{2},
        Instantiate{2001, 2, "MultiplayerCube", kShot},
        DestroyObject{2001},
        ObjectState{2001, {true, std::string(""), 0, 0, 1999999, true, false}, std::nullopt},
        Disconnect{DisconnectCause::ServerShutdown, "bye"},
        LeaderboardAnswer{3, false, "", {{1, 5000, "ann"}, {2, -4, "bob"}}, true, "c"},
        LeaderboardAnswer{4, true, "no such board", {}, false, ""},
        Challenge{Filled(kNonceBytes, 6), Filled(kKeyBytes, 7)},
        LegacyProofRequest{Filled(16, 8)},
        Redirect{"", 7778, Filled(kKeyBytes, 9)},
        Redirect{"games-2.example.net", 7777, Filled(kKeyBytes, 9)},
        QuickChatFrom{2, 11},
        RoomListDetails{1, 3, 0b01},
        WatchJoined{"1234", {{1, "ann", true}, {2, "bob", false}}, 3},
        MatchShot{1, 10, 3, true, "C"},
        MatchShot{2, 1, 1, false, ""},
        MatchOver{1, {{1, "T10101,"}, {2, "D10909,D21009,"}}},
        Watchers{8},
    };
}

TEST(MessageCodecTest, EveryMessageSurvivesTheRoundTrip) {
    for (const ClientMessage& message : EveryClientMessage()) {
        // Prints which alternative of the variant was being tried, as the messages have no names
        // of their own.
        SCOPED_TRACE(message.index());
        auto decoded = DecodeClientMessage(EncodeClientMessage(message));
        // Has to be an ASSERT: the next line reads Value(), which a failed decode does not have.
        ASSERT_TRUE(decoded) << decoded.Error();
        EXPECT_EQ(decoded.Value(), message);
    }
    for (const ServerMessage& message : EveryServerMessage()) {
        SCOPED_TRACE(message.index());
        auto decoded = DecodeServerMessage(EncodeServerMessage(message));
        ASSERT_TRUE(decoded) << decoded.Error();
        EXPECT_EQ(decoded.Value(), message);
    }
}

// Writes the high half of each byte first and always two digits, so 0x05 gives 05 and the text
// stays in step with the bytes.
std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// Recorded from a build that peers already run: the codec may change inside, never on the wire.
TEST(MessageCodecTest, EveryMessageKeepsItsRecordedBytes) {
    // One string for each sample, in the order of EveryClientMessage. Literals on neighbouring
    // lines without a comma are joined into one string, so a comma lost between two entries would
    // fuse them; the size check below then fails. If an existing string no longer matches, the
    // codec has changed for peers in use, and replacing the string would only hide that.
    const std::vector<std::string> client = {
        "920094a131a3616e6ec4200101010101010101010101010101010101010101010101010101010101"
        "01010193a9616e6e4073616c766fc420020202020202020202020202020202020202020202020202"
        "0202020202020202c440030303030303030303030303030303030303030303030303030303030303"
        "03030303030303030303030303030303030303030303030303030303030303030303",
        "920094a131a0c4200101010101010101010101010101010101010101010101010101010101010101"
        "c0",
        "920190",
        "920294a431323334c2c302",
        "920391a3616e6e",
        "920490",
        "920594cd07d102af4d756c7469706c617965724375626592930307009400000001",
        "920691cd07d1",
        "920793cd07d197c3a65431315431320307d2ffe17b80c2c292930307009400000001",
        "920793cd03e990c0",
        "92089407a4486172640101",
        "92099208ad3130303a333a31303a48617264",
        "920a9409a445617379d38000000000000000c3",
        "920b91c4200404040404040404040404040404040404040404040404040404040404040404",
        "920b91c400",
        "920c9103",
        "920d9107",
        "920e91a431323334",
    };
    const std::vector<std::string> server = {
        "920092c3c44005050505050505050505050505050505050505050505050505050505050505050505"
        "050505050505050505050505050505050505050505050505050505050505",
        "920190",
        "9202919294a3616e6e0102c394a3626f620202c2",
        "920396a3616e6ec30101919301a3616e6ec39194cd03e901af4d756c7469706c6179657243756265"
        "92930000009400000001",
        "92049201ad6120726f6f6d20657869737473",
        "92059203a466756c6c",
        "920690",
        "9207919302a3626f62c2",
        "9208919302a3626f62c3",
        "92099102",
        "920a94cd07d102af4d756c7469706c617965724375626592930307009400000001",
        "920b91cd07d1",
        "920c93cd07d197c3a00000ce001e847fc3c2c0",
        "920d9202a3627965",
        "920e9603c2a0929301cd1388a3616e6e9302fca3626f62c3a163",
        "920e9604c3ad6e6f207375636820626f61726490c2a0",
        "920f92c4200606060606060606060606060606060606060606060606060606060606060606c42007"
        "07070707070707070707070707070707070707070707070707070707070707",
        "921091c41008080808080808080808080808080808",
        "921193a0cd1e62c420090909090909090909090909090909090909090909090909090909090909090"
        "9",
        "921193b367616d65732d322e6578616d706c652e6e6574cd1e61c420090909090909090909090909"
        "0909090909090909090909090909090909090909",
        "921292020b",
        "921393010301",
        "921493a431323334929301a3616e6ec39302a3626f62c203",
        "921595010a03c3a143",
        "921595020101c2a0",
        "92169201929201a75431303130312c9202ae4431303930392c4432313030392c",
        "92179108",
    };
    const std::vector<ClientMessage> clientMessages = EveryClientMessage();
    // Stops the test when the lists differ in length, because the loop uses one index for both.
    ASSERT_EQ(clientMessages.size(), client.size());
    for (std::size_t i = 0; i < client.size(); ++i)
        EXPECT_EQ(Hex(EncodeClientMessage(clientMessages[i])), client[i]) << "client message " << i;
    const std::vector<ServerMessage> serverMessages = EveryServerMessage();
    ASSERT_EQ(serverMessages.size(), server.size());
    for (std::size_t i = 0; i < server.size(); ++i)
        EXPECT_EQ(Hex(EncodeServerMessage(serverMessages[i])), server[i]) << "server message " << i;
}

// A client of an earlier build drops a message it does not know and reads the room list before
// it as it always did: the details of a page come in a message of their own.
TEST(MessageCodecTest, ARoomListsDetailsAreAMessageOfTheirOwn) {
    // The second byte of a packet is its message tag, which is why index 1 is compared and not the
    // whole packet.
    const Bytes details = EncodeServerMessage(RoomListDetails{0, 2, 1});
    EXPECT_NE(details[1], EncodeServerMessage(RoomList{})[1]) << "another tag";
    EXPECT_FALSE(DecodeServerMessage(EncodeServerMessage(RoomListDetails{2, 2, 0})))
        << "a page past the page count is no page";
    // Pages count from zero, so page 0 does not exist when the page count is 0 either.
    EXPECT_FALSE(DecodeServerMessage(EncodeServerMessage(RoomListDetails{0, 0, 0})));
}

// A watcher's shot names a square of the grid and at most a ship's initial; a room's watchers
// are at most eight.
TEST(MessageCodecTest, AWatchersMessagesKeepToTheGridAndTheRoom) {
    // Column 11 is one past the edge; the samples hold column 10, which is accepted.
    EXPECT_FALSE(DecodeServerMessage(EncodeServerMessage(MatchShot{1, 11, 3, false, ""})));
    // Squares count from 1 in both directions, so 0 is outside, while the sample at 1, 1 goes
    // through.
    EXPECT_FALSE(DecodeServerMessage(EncodeServerMessage(MatchShot{1, 3, 0, false, ""})));
    EXPECT_FALSE(DecodeServerMessage(EncodeServerMessage(MatchShot{1, 3, 3, true, "CC"})));
    EXPECT_FALSE(DecodeServerMessage(EncodeServerMessage(Watchers{9})));
    // Zero is a valid count and must not be mistaken for a missing value.
    EXPECT_TRUE(DecodeServerMessage(EncodeServerMessage(Watchers{0})));
}

TEST(MessageCodecTest, EveryShortenedMessageIsRefused) {
    for (const ClientMessage& message : EveryClientMessage()) {
        const Bytes bytes = EncodeClientMessage(message);
        // Tries each length from nothing up to one byte short of the whole. None may decode, since
        // a packet states its number of fields up front and a cut always leaves something owing.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            auto decoded = DecodeClientMessage(std::span(bytes.data(), size));
            EXPECT_FALSE(decoded) << "tag " << message.index() << " cut at " << size;
            // Error() is read only after a refusal, so a decode that wrongly succeeds is reported
            // above and the loop goes on.
            if (!decoded) {
                EXPECT_FALSE(decoded.Error().empty());
            }
        }
    }
    for (const ServerMessage& message : EveryServerMessage()) {
        const Bytes bytes = EncodeServerMessage(message);
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            EXPECT_FALSE(DecodeServerMessage(std::span(bytes.data(), size)))
                << "tag " << message.index() << " cut at " << size;
        }
    }
}

TEST(MessageCodecTest, DirectionsDoNotMix) {
    // RoomList's tag names a client message with another shape.
    const Bytes list = EncodeServerMessage(RoomList{{{"ann", 1, 2, true}}});
    EXPECT_FALSE(DecodeClientMessage(list));
    // The other way round: a Hello must not pass for something a server says, although both
    // directions wrap tag and fields alike.
    EXPECT_FALSE(DecodeServerMessage(EncodeClientMessage(Anonymous("ann"))));
}

// Pairs a message that can be encoded but must not be decoded with the name printed if it gets
// through.
struct RefusedCase {
    const char* name;
    ClientMessage message;
};

TEST(MessageCodecTest, MessagesOutsideTheBoundsAreRefused) {
    const std::string longNick(kMaxNicknameBytes + 1, 'n');
    const std::string longRoom(kMaxRoomNameBytes + 1, 'r');
    // Each value is a valid one on its own, so only their number, one over the maximum, can be the
    // reason to refuse.
    const std::vector<StreamValue> tooMany(kMaxStreamValues + 1, StreamValue{true});
    // Most cases go just one step over a bound and leave the other fields valid, so a pass means
    // that this very bound is kept. A proof is special in having two valid lengths, none and full;
    // both are among the samples above, and one byte less than full is refused here.
    const RefusedCase cases[] = {
        {"long nickname", Anonymous(longNick)},
        {"control character", Anonymous("ann\n[fake log line]")},
        {"short nonce", Hello{"1", "ann", Filled(kNonceBytes - 1, 1), std::nullopt}},
        {"long key", Claiming("ann", Filled(kKeyBytes + 1, 2), Filled(kSignatureBytes, 3))},
        {"short signature", Claiming("ann", Filled(kKeyBytes, 2), Filled(kSignatureBytes - 1, 3))},
        {"control character in user name",
         Claiming("ann\x1b[2J", Filled(kKeyBytes, 2), Filled(kSignatureBytes, 3))},
        {"proof neither empty nor whole", LegacyProof{Filled(kProofBytes - 1, 4)}},
        {"long room name", CreateRoom{longRoom, true, true, 2}},
        {"long string value",
         ObjectState{1001, {std::string(kMaxStringValueBytes + 1, 'x')}, std::nullopt}},
        {"too many values", ObjectState{1001, tooMany, std::nullopt}},
        {"object id zero", DestroyObject{0}},
        {"empty template", Instantiate{1001, 1, "", {}}},
        {"not finite",
         Instantiate{1001, 1, "Cube", {{std::numeric_limits<float>::infinity(), 0, 0}, {}}}},
        {"nan",
         ObjectState{1001, {}, Transform{{0, std::numeric_limits<float>::quiet_NaN(), 0}, {}}}},
        {"limit over the page size",
         LeaderboardRead{1, "Hard", LeaderboardStart::Top,
                         static_cast<std::int32_t>(kMaxLeaderboardEntries) + 1}},
    };
    for (const RefusedCase& c : cases) {
        auto decoded = DecodeClientMessage(EncodeClientMessage(c.message));
        EXPECT_FALSE(decoded) << c.name;
    }
}

// Names count characters, not bytes, and may not hide anything: a name that looks like another is
// refused wherever a peer sends one.
TEST(MessageCodecTest, NamesAreAtMostThirtyTwoVisibleCharacters) {
    std::string accents;
    // The letter takes two bytes in UTF-8, so 32 of them fill 64 bytes. A limit that counted bytes
    // as characters would refuse this name; adding one more letter makes 33 characters and must
    // fail.
    for (int i = 0; i < 32; ++i) accents += "\u00e9";
    const struct {
        const char* name;
        std::string nickname;
        const char* problem;  // nullptr when the name is taken
    } cases[] = {
        {"32 accented letters in 64 bytes", accents, nullptr},
        {"letters of other scripts", "\u540d\u524d \u00c5sa", nullptr},
        {"33 characters", accents + "e", "longer than 32 characters"},
        {"zero-width space", "an\u200bn", "invisible format character"},
        {"soft hyphen", "an\u00adn", "invisible format character"},
        {"byte order mark", "\ufeffann", "invisible format character"},
        {"tag character", "ann\U000E0041", "invisible format character"},
        {"right-to-left override", "ann\u202e", "bidirectional control"},
        {"a lone continuation byte", "ann\x80", "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = DecodeClientMessage(EncodeClientMessage(Anonymous(c.nickname)));
        if (c.problem == nullptr) {
            ASSERT_TRUE(decoded) << decoded.Error();
            // An accepted name must come back byte for byte, neither trimmed nor normalised.
            EXPECT_EQ(std::get<Hello>(decoded.Value()).nickname, c.nickname);
        } else {
            ASSERT_FALSE(decoded);
            // A refusal alone is not enough: the text must give the reason meant, or a name could
            // be turned down by some other rule and the case would still pass. Only part of the
            // text is compared, so the wording around it may change.
            EXPECT_NE(decoded.Error().find(c.problem), std::string::npos) << decoded.Error();
        }
    }
}

// A redirect's host goes to the resolver and into messages a player reads.
TEST(MessageCodecTest, RedirectsOutsideTheBoundsAreRefused) {
    // A key of the right length, so that in all cases but the short key, host or port is what gets
    // refused.
    const Bytes key = Filled(kKeyBytes, 9);
    // An empty host is allowed, as one of the samples shows, so the first two cases fail for their
    // port and their key and not for the missing host.
    const struct {
        const char* name;
        Redirect redirect;
    } cases[] = {
        {"port zero", Redirect{"", 0, key}},
        {"short key", Redirect{"", 7777, Filled(kKeyBytes - 1, 9)}},
        {"space in the host", Redirect{"evil host", 7777, key}},
        {"path in the host", Redirect{"a/../b", 7777, key}},
        {"shell text in the host", Redirect{"a;rm", 7777, key}},
        {"long host", Redirect{std::string(kMaxHostBytes + 1, 'a'), 7777, key}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DecodeServerMessage(EncodeServerMessage(c.redirect))) << c.name;
    }
    // Colons must stay allowed in a host, since IPv6 addresses are written with them.
    EXPECT_TRUE(DecodeServerMessage(EncodeServerMessage(Redirect{"::1", 7777, key})));
}

TEST(MessageCodecTest, MalformedBytesAreRefusedWithAReason) {
    // Serves the trailing case, where everything up to the added byte is a complete message.
    const Bytes valid = EncodeClientMessage(CreateRoom{"ann", true, true, 2});
    // The bytes are hand-written MessagePack. The two huge headers announce 4,294,967,295 elements
    // or characters with nothing behind them, so a decoder that reserved room on their word would
    // run out of memory before it noticed. The last case is one byte over the packet limit.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"reserved byte", {0xc1}},
        {"not an array", {0x05}},
        {"huge array header", {0xdd, 0xff, 0xff, 0xff, 0xff}},
        {"huge string header", {0x92, 0x02, 0x94, 0xdb, 0xff, 0xff, 0xff, 0xff}},
        {"map in place of fields", {0x92, 0x02, 0x81, 0x01, 0x02}},
        {"tag out of range", {0x92, 0x7f, 0x90}},
        {"negative tag", {0x92, 0xff, 0x90}},
        {"extra field",
         [&] {
             // Byte 0 opens the packet, byte 1 is the tag and byte 2 heads the field array, so
             // changing byte 2 leaves the name itself intact.
             Bytes b = EncodeClientMessage(JoinRoom{"ann"});
             b[2] = 0x92;  // the field array claims two fields and holds one
             return b;
         }()},
        {"trailing",
         [&] {
             Bytes b = valid;
             // A well-formed nil after the end: a decoder that stopped at the first complete value
             // would not notice it.
             b.push_back(0xc0);
             return b;
         }()},
        {"too large", Bytes(kMaxPacketBytes + 1, 0x90)},
    };
    // Both decoders get the same bytes, as these faults lie in the packet's form and do not depend
    // on its direction.
    for (const auto& [name, bytes] : cases) {
        auto client = DecodeClientMessage(bytes);
        EXPECT_FALSE(client) << name;
        if (!client) {
            EXPECT_FALSE(client.Error().empty()) << name;
        }
        EXPECT_FALSE(DecodeServerMessage(bytes)) << name;
    }
}

TEST(MessageCodecTest, StreamValuesKeepTheirTypes) {
    // Holds both ends of the int32 range and an empty string, which must come back as a string and
    // not as nothing.
    const std::vector<StreamValue> values = {true,
                                             std::string("T11T12T13"),
                                             std::int32_t{10},
                                             std::int32_t{-2000000},
                                             std::numeric_limits<std::int32_t>::max(),
                                             std::numeric_limits<std::int32_t>::min(),
                                             std::string()};
    auto decoded = DecodeStreamValues(EncodeStreamValues(values));
    ASSERT_TRUE(decoded) << decoded.Error();
    EXPECT_EQ(decoded.Value(), values);
    // Position 2 holds the 10. It must come back as the second alternative, the int32, whose index
    // is 1 as counting starts at zero.
    EXPECT_EQ(decoded.Value()[2].index(), 1u);
}

TEST(MessageCodecTest, StreamValuesOfOtherTypesAreRefused) {
    // Each packet is a well-formed array of one value, so the value's type or range is the only
    // reason to refuse it. The two integers lie just outside int32: 2147483648 is one above the
    // maximum and -2147483649 one below the minimum, while the test above takes the limits
    // themselves.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"float", {0x91, 0xca, 0x3f, 0x80, 0x00, 0x00}},
        {"nil", {0x91, 0xc0}},
        {"beyond int32", {0x91, 0xce, 0x80, 0x00, 0x00, 0x00}},
        {"below int32", {0x91, 0xd3, 0xff, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff}},
        {"binary", {0x91, 0xc4, 0x01, 0x00}},
        {"nested array", {0x91, 0x90}},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(DecodeStreamValues(bytes)) << name;
    }
}

}  // namespace
}  // namespace salvo::net
