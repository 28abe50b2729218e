// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/identity/Crypto.h"
#include "platform/services/store/KnownServers.h"
#include "store/TempDir.h"

namespace salvo::store {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Key = std::vector<std::uint8_t>;
// Checks the text file that pins a server address to the key it first showed. Look compares a
// shown key with the pin and answers New, Known, Changed or Error; Remember adds a pin and Forget
// removes one, both returning an empty string on success. Parse does the line reading and can be
// fed plain text without a file. The tests also cover file permissions, special files and several
// writers at once.
const Key kKey(identity::kPublicKeyBytes, 0x07);
const Key kOtherKey(identity::kPublicKeyBytes, 0x08);

TEST(KnownServersTest, APinHoldsForItsAddressOnlyAndAChangedKeyIsRefusedNamingTheFile) {
    TempDir dir;
    // Nothing here creates the salvo directory. Look must treat the absent file as holding no
    // pins, and Remember must make the directory before it can write.
    const KnownServers known(dir.Path() / "salvo" / KnownServers::kFileName);
    EXPECT_EQ(known.Look("127.0.0.1:7777", kKey).verdict, KnownServers::Verdict::New);
    ASSERT_EQ(known.Remember("127.0.0.1:7777", kKey), "");
    EXPECT_EQ(known.Look("127.0.0.1:7777", kKey).verdict, KnownServers::Verdict::Known);
    // Same host, other port: the port is part of the address, so this is a new server and not a
    // changed key.
    EXPECT_EQ(known.Look("127.0.0.1:7778", kOtherKey).verdict, KnownServers::Verdict::New);

    const auto changed = known.Look("127.0.0.1:7777", kOtherKey);
    EXPECT_EQ(changed.verdict, KnownServers::Verdict::Changed);
    EXPECT_THAT(changed.message, HasSubstr(known.File().string()));
    EXPECT_THAT(changed.message, HasSubstr("127.0.0.1:7777"));
    // The message has to fit on one line even though it carries the path and the address.
    EXPECT_EQ(changed.message.find('\n'), std::string::npos);

    // The file explains itself to the player who opens it.
    std::ifstream in(known.File());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // rfind with position 0 can match at the very start alone, which makes it a starts-with test.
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
    // The pin's number is 4 because comments and blank lines are counted too, so it matches what
    // an editor shows.
    EXPECT_EQ(parsed.keys.at("a:1"), (KnownServers::Pin{kKey, 4}));
    EXPECT_EQ(parsed.keys.at("[::1]:7777").key, kKey);
    EXPECT_THAT(parsed.skipped, ElementsAre("line 5: a second line for an address",
                                            "line 6: no key after the address",
                                            "line 7: not a key of 64 lower-case hex digits",
                                            "line 8: not a key of 64 lower-case hex digits"));
}

TEST(KnownServersTest, AFileOthersMayWriteOrThatIsNotAFileIsRefused) {
    TempDir dir;
    const KnownServers known(dir.Path() / KnownServers::kFileName);
    ASSERT_EQ(known.Remember("a:1", kKey), "");
    // The pin and the key still agree, yet the answer must be Error: once others can write the
    // file, its content no longer counts.
    ASSERT_EQ(::chmod(known.File().c_str(), 0666), 0);
    const auto open = known.Look("a:1", kKey);
    EXPECT_EQ(open.verdict, KnownServers::Verdict::Error);
    EXPECT_THAT(open.message, HasSubstr("open to group or others"));

    const KnownServers fifo(dir.Path() / "fifo");
    // Opening a FIFO for reading normally blocks until a writer appears. There is none here, so a
    // store that simply opened the path would hang this test.
    ASSERT_EQ(::mkfifo(fifo.File().c_str(), 0600), 0);
    EXPECT_EQ(fifo.Look("a:1", kKey).verdict, KnownServers::Verdict::Error);
    EXPECT_NE(fifo.Remember("a:1", kKey), "");

    const KnownServers link(dir.Path() / "link");
    std::filesystem::create_symlink(known.File(), link.File());
    EXPECT_EQ(link.Look("a:1", kKey).verdict, KnownServers::Verdict::Error);
    EXPECT_NE(link.Remember("a:1", kKey), "") << "a pin is never written through a link";
}

TEST(KnownServersTest, AChangedKeyNamesBothFingerprintsAndThePinsLineWhichForgetRemovesAlone) {
    TempDir dir;
    const KnownServers known(dir.Path() / KnownServers::kFileName);
    ASSERT_EQ(known.Remember("a:1", kOtherKey), "");
    ASSERT_EQ(known.Remember("b:2", kKey), "");
    // kOtherKey is pinned in this same file, but for a:1. That must not make it acceptable for
    // b:2.
    const auto changed = known.Look("b:2", kOtherKey);
    ASSERT_EQ(changed.verdict, KnownServers::Verdict::Changed);
    EXPECT_EQ(changed.pinnedKey, kKey);
    // Two lines of explanation above the pins.
    EXPECT_EQ(changed.line, 4u);
    // As `ssh-keygen -l` would print these keys.
    EXPECT_EQ(Fingerprint(kKey), "SHA256:S7Bvjk46dxXSAdVz0KpCN2LlXavWGiwCJ4+lbMbSlOA");
    // The order matters to the reader: the key just shown comes first, the pinned one second.
    EXPECT_THAT(changed.message,
                HasSubstr("shows " + Fingerprint(kOtherKey) + ", pinned is " + Fingerprint(kKey)));
    EXPECT_THAT(changed.message, HasSubstr(known.File().string() + " line 4"));

    ASSERT_EQ(known.Forget("b:2"), "");
    EXPECT_EQ(known.Look("b:2", kOtherKey).verdict, KnownServers::Verdict::New);
    EXPECT_EQ(known.Look("a:1", kOtherKey).verdict, KnownServers::Verdict::Known);
    std::ifstream in(known.File());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("# ", 0), 0u) << "the explanation stays: " << text;
    EXPECT_EQ(known.Forget("c:3"), "") << "forgetting a server never met is no error";
}

TEST(KnownServersTest, ProcessesMeetingAServerAtOnceWriteOnePinForIt) {
    TempDir dir;
    const KnownServers known(dir.Path() / KnownServers::kFileName);
    constexpr int kProcesses = 12;
    // Holds the threads back until all twelve have arrived, so their writes overlap. The count
    // must equal the number of threads, or they would wait forever.
    std::latch start(kProcesses);
    std::vector<std::thread> racers;
    // Sized in advance so that each thread writes its own element, with no lock and no
    // reallocation.
    std::vector<std::string> errors(kProcesses);
    for (int i = 0; i < kProcesses; ++i) {
        // i is captured by value because the loop changes it while threads run. The rest is
        // captured by reference and outlives the joins below.
        racers.emplace_back([&, i] {
            // Each its own key, so a second line would show as a changed key.
            const Key key(identity::kPublicKeyBytes, static_cast<std::uint8_t>(0x10 + i));
            start.arrive_and_wait();
            errors[i] = known.Remember("a:1", key);
        });
    }
    for (auto& racer : racers) racer.join();
    // The eleven that come too late get no error either, although their key is not the one stored.
    EXPECT_THAT(errors, ::testing::Each(""));
    std::ifstream in(known.File());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto parsed = KnownServers::Parse(text);
    // Both checks are needed: a second line for a:1 would leave one key in the map and show up in
    // skipped instead.
    EXPECT_EQ(parsed.keys.size(), 1u) << text;
    EXPECT_THAT(parsed.skipped, ::testing::IsEmpty()) << text;
}

}  // namespace
}  // namespace salvo::store
