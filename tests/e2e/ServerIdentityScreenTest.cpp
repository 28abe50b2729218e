// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// A server that comes back with another key, met by a player who cannot read the log: the
// screen says what changed and lets the player trust the new key with a deliberate press.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "e2e/OnlinePlayer.h"
#include "platform/engine/Log.h"
#include "platform/services/store/KnownServers.h"
#include "store/TempDir.h"
#include "support/ChildProcess.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;

// A missing object gives a text such as "(no ForgetServerButtonLabel)" instead of a crash, so the
// failed comparison names what was not found. An object that is found must carry a TextMesh.
std::string TextOf(Scene& scene, const std::string& name) {
    const SceneObject* object = FindSceneObject(scene, name);
    return object ? object->GetComponent<TextMesh>()->text : "(no " + name + ")";
}

// Reads the file afresh at each call, so the test compares what is on disk and not what the
// player's side may hold in memory. An address without a pin gives a default Pin, which callers
// recognise by its empty key.
store::KnownServers::Pin PinOf(const store::KnownServers& pins, const std::string& address) {
    std::ifstream in(pins.File());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const auto parsed = store::KnownServers::Parse(text);
    const auto it = parsed.keys.find(address);
    return it == parsed.keys.end() ? store::KnownServers::Pin{} : it->second;
}

TEST(ServerIdentityScreenTest, AChangedKeyIsShownWithBothFingerprintsAndForgottenOnTheSecondPress) {
    SetLogToStderr(false);
    store::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "server");
    SalvoServerProcess server(dir.Path() / "server");
    ASSERT_TRUE(server.Start()) << server.Log();
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    // The player and the test share this object, so `PinOf` looks at the very file the player pins
    // into. It lies beside the server's folder, not inside it.
    auto pins = std::make_shared<const store::KnownServers>(dir.Path() / "known_servers");
    OnlinePlayer player("alice", server.Port(), 3000, pins);
    MatchClock clock;

    player.Run([] { MultiplayerLauncher::Instance->Connect(); });
    ASSERT_TRUE(clock.StepUntil({&player}, [&] { return player.network.IsConnected(); }, 20.0));
    const store::KnownServers::Pin first = PinOf(*pins, address);
    ASSERT_FALSE(first.key.empty()) << "the first meeting pins the key";

    // Reinstalled: the same address, a new key.
    server.Kill();
    // The killed server says no goodbye, so the player notices only by time-out. Waiting for the
    // screen makes sure the old session is over before the server returns and the player connects
    // again.
    ASSERT_TRUE(clock.StepUntil(
        {&player}, [&] { return player.Screens().lostConnection->activeSelf(); }, 40.0));
    std::filesystem::remove(dir.Path() / "server" / "data" / "server.key");
    ASSERT_TRUE(server.Start()) << server.Log();
    player.Run([] { MultiplayerLauncher::Instance->Connect(); });
    ASSERT_TRUE(clock.StepUntil(
        {&player}, [&] { return player.Screens().serverIdentity->activeSelf(); }, 20.0))
        << player.Feedback();
    // The refusal has a screen of its own and must replace the one for a lost connection, not lie
    // on top of it.
    EXPECT_FALSE(player.Screens().lostConnection->activeSelf());
    const std::string text = TextOf(player.scene, "ServerIdentityScreenText");
    EXPECT_THAT(text, HasSubstr("Server " + address));
    EXPECT_THAT(text, HasSubstr("Pinned  " + store::Fingerprint(first.key)));
    // The new key is not known to the test, so only its form is checked: the 256 bits of a SHA-256
    // at 6 bits a character make 43 base64 characters without padding.
    EXPECT_THAT(text, ::testing::ContainsRegex("Shows   SHA256:[A-Za-z0-9+/]{43}"));
    // The line number comes from parsing the file, so the screen has to name the real place of the
    // pin.
    EXPECT_THAT(text, HasSubstr("delete line " + std::to_string(first.line) + " of " +
                                pins->File().string()));
    EXPECT_FALSE(player.network.IsConnected());

    // One press only asks; the pin stays.
    ASSERT_TRUE(player.Press("ForgetServerButton"));
    // A short step lets the label change, and would also let a wrongly started reconnect show
    // itself.
    clock.Step({&player}, 0.2);
    EXPECT_EQ(TextOf(player.scene, "ForgetServerButtonLabel"), "Again to forget");
    EXPECT_TRUE(player.Screens().serverIdentity->activeSelf());
    EXPECT_EQ(PinOf(*pins, address).key, first.key);

    // No call to `Connect` follows: the second press both drops the old pin and connects again.
    ASSERT_TRUE(player.Press("ForgetServerButton"));
    ASSERT_TRUE(clock.StepUntil({&player}, [&] { return player.network.IsConnected(); }, 20.0))
        << player.Feedback();
    EXPECT_TRUE(player.Screens().multiplayer->activeSelf());
    EXPECT_FALSE(player.Screens().serverIdentity->activeSelf());
    EXPECT_EQ(player.Feedback(), "Connected to multiplayer");
    // Read again from disk, since being connected does not yet prove that the new key was written.
    const store::KnownServers::Pin second = PinOf(*pins, address);
    EXPECT_FALSE(second.key.empty());
    EXPECT_NE(second.key, first.key) << "the new key is pinned in place of the old";
    // The setting holds for the whole process, so it is put back for the tests that follow.
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo::testing
