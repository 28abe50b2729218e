// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/identity/Crypto.h"
#include "platform/services/store/KnownServers.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Key = std::vector<std::uint8_t>;
const Key kKey(identity::kPublicKeyBytes, 0x07);
const Key kOtherKey(identity::kPublicKeyBytes, 0x08);

TEST(KnownServersTest, APinHoldsForItsAddressOnlyAndAChangedKeyIsRefusedNamingTheFile) {
    TempDir dir;
    const KnownServers known(dir.Path() / "salvo" / KnownServers::kFileName);
    EXPECT_EQ(known.Look("127.0.0.1:7777", kKey).verdict, KnownServers::Verdict::New);
    ASSERT_EQ(known.Remember("127.0.0.1:7777", kKey), "");
    EXPECT_EQ(known.Look("127.0.0.1:7777", kKey).verdict, KnownServers::Verdict::Known);
    EXPECT_EQ(known.Look("127.0.0.1:7778", kOtherKey).verdict, KnownServers::Verdict::New);

    const auto changed = known.Look("127.0.0.1:7777", kOtherKey);
    EXPECT_EQ(changed.verdict, KnownServers::Verdict::Changed);
    EXPECT_THAT(changed.message, HasSubstr(known.File().string()));
    EXPECT_THAT(changed.message, HasSubstr("127.0.0.1:7777"));
    EXPECT_EQ(changed.message.find('\n'), std::string::npos);

    // The file explains itself to the player who opens it.
    std::ifstream in(known.File());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("# ", 0), 0u) << text;
    EXPECT_THAT(text, HasSubstr("127.0.0.1:7777 " + identity::ToHex(kKey) + "\n"));
}

TEST(KnownServersTest, LinesThatAreNotPinsAreSkippedWithTheirNumberAndTheFirstPinOfAnAddressHolds) {
    const std::string hex = identity::ToHex(kKey);
    const auto parsed = KnownServers::Parse(
        "# comment\n"
        "\n"
        "   # indented comment\n"
        "a:1 " +
        hex +
        "\r\n"
        "a:1 " +
        identity::ToHex(kOtherKey) +
        "\n"
        "b:2 \t\n"
        "c:3 " +
        hex.substr(1) +
        "\n"
        "d:4 " +
        std::string(64, 'A') +
        "\n"
        "\t[::1]:7777\t" +
        hex + "  \n");
    ASSERT_EQ(parsed.keys.size(), 2u);
    EXPECT_EQ(parsed.keys.at("a:1"), kKey);
    EXPECT_EQ(parsed.keys.at("[::1]:7777"), kKey);
    EXPECT_THAT(parsed.skipped, ElementsAre("line 5: a second line for an address",
                                            "line 6: no key after the address",
                                            "line 7: not a key of 64 lower-case hex digits",
                                            "line 8: not a key of 64 lower-case hex digits"));
}

TEST(KnownServersTest, AFileOthersMayWriteOrThatIsNotAFileIsRefused) {
    TempDir dir;
    const KnownServers known(dir.Path() / KnownServers::kFileName);
    ASSERT_EQ(known.Remember("a:1", kKey), "");
    ASSERT_EQ(::chmod(known.File().c_str(), 0666), 0);
    const auto open = known.Look("a:1", kKey);
    EXPECT_EQ(open.verdict, KnownServers::Verdict::Error);
    EXPECT_THAT(open.message, HasSubstr("open to group or others"));

    const KnownServers fifo(dir.Path() / "fifo");
    ASSERT_EQ(::mkfifo(fifo.File().c_str(), 0600), 0);
    EXPECT_EQ(fifo.Look("a:1", kKey).verdict, KnownServers::Verdict::Error);
    EXPECT_NE(fifo.Remember("a:1", kKey), "");

    const KnownServers link(dir.Path() / "link");
    std::filesystem::create_symlink(known.File(), link.File());
    EXPECT_EQ(link.Look("a:1", kKey).verdict, KnownServers::Verdict::Error);
    EXPECT_NE(link.Remember("a:1", kKey), "") << "a pin is never written through a link";
}

}  // namespace
}  // namespace salvo::store
