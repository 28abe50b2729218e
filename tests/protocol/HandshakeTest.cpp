// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/identity/Crypto.h"
#include "platform/identity/Handshake.h"

namespace salvo::identity {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A signature proves exactly what it was made for: any other challenge, server, name, key,
// nonce or purpose, or a byte moved from one field into the next, is another message.
TEST(HandshakeTest, ASignatureCoversEveryFieldOfItsTranscriptAndNothingElse) {
    const auto key = SigningKey::Generate();
    // Each field has its own fill value, and user is the public key itself, copied into a plain
    // byte vector because the transcript carries it as a field.
    const Bytes challenge(32, 1), server(32, 2), user(key->Public().begin(), key->Public().end()),
        nonce(32, 4);
    const auto signature = key->Sign(HelloTranscript(challenge, server, "ann", user, nonce));
    EXPECT_TRUE(Verify(user, HelloTranscript(challenge, server, "ann", user, nonce), signature));

    // Together with the name "\x02ann" below, this keeps the joined bytes the same: 31 twos, then
    // one more two and ann. Only a transcript that marks where each field ends can tell the two
    // apart.
    Bytes shorter(server.begin(), server.end() - 1);
    const struct {
        const char* what;
        std::vector<std::uint8_t> transcript;
    } others[] = {
        {"another challenge", HelloTranscript(Bytes(32, 9), server, "ann", user, nonce)},
        {"another server", HelloTranscript(challenge, Bytes(32, 9), "ann", user, nonce)},
        {"another name", HelloTranscript(challenge, server, "anne", user, nonce)},
        {"another nonce", HelloTranscript(challenge, server, "ann", user, Bytes(32, 9))},
        {"a byte moved between fields",
         HelloTranscript(challenge, shorter, std::string(1, '\x02') + "ann", user, nonce)},
        {"the welcome's purpose", WelcomeTranscript(challenge, server, nonce, true)},
        {"the older secret's purpose", LegacyTranscript(challenge, server, "ann", user)},
    };
    // Key and signature stay the same throughout, so the changed transcript is the only thing that
    // can make the check fail.
    for (const auto& other : others) {
        EXPECT_FALSE(Verify(user, other.transcript, signature)) << other.what;
    }
    EXPECT_NE(WelcomeTranscript(challenge, server, nonce, true),
              WelcomeTranscript(challenge, server, nonce, false))
        << "a welcome's verdict is signed";
    EXPECT_FALSE(
        Verify(Bytes(32, 0), HelloTranscript(challenge, server, "ann", user, nonce), signature));
    // A signature one byte short has to give a plain false, even though key and transcript are the
    // right ones.
    EXPECT_FALSE(Verify(user, HelloTranscript(challenge, server, "ann", user, nonce),
                        Bytes(signature.begin(), signature.end() - 1)));
}

TEST(HandshakeTest, HexAndHashesMatchTheirStandards) {
    // SHA-256 and HMAC-SHA-256 test vectors (FIPS 180-2, RFC 4231 case 2).
    EXPECT_EQ(ToHex(Sha256(AsBytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(HmacSha256(AsBytes("Jefe"), AsBytes("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    const Bytes bytes = {0x00, 0x7f, 0xff};
    // The second argument is the number of bytes expected. The leading 0x00 must survive as two
    // digits, so the text is 007fff and not 7fff.
    EXPECT_EQ(FromHex(ToHex(bytes), 3), bytes);
    // In order: capital letters, an odd number of digits, four bytes where three are wanted, a
    // space among the digits, and a letter beyond f. Only the exact lower-case form that ToHex
    // writes is read back.
    for (const char* bad : {"007FFF", "007ff", "007fffaa", "00 7ff", "g07fff"}) {
        EXPECT_FALSE(FromHex(bad, 3)) << bad;
    }
}

}  // namespace
}  // namespace salvo::identity
