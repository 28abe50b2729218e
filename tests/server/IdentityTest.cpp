// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <map>
#include <string>

#include "LoopbackFixture.h"
#include "RawPeer.h"
#include "platform/identity/Handshake.h"
#include "platform/net/protocol/MessageCodec.h"
#include "platform/services/store/IdentityStore.h"
#include "platform/services/store/KnownServers.h"
#include "support/TestKeys.h"
#include "support/UdpRelay.h"

namespace salvo::server::testing {
namespace {

namespace fs = std::filesystem;
using salvo::testing::TestKey;

// Checks who a real loopback server accepts as the owner of a name, and which server a client
// accepts in turn. Most tests start the server on a data directory of their own, connect clients
// with settings built by As, and read the result from the verified flag, from leaderboard answers
// or from the events a client has seen. That directory carries identity across restarts, so
// anything planted in it has to be there before Start. Two tests go below the normal client: one
// sends raw protocol messages, the other plays the server itself on a bare ENet host.
constexpr const char* kOldSecret =
    "4f1c0e9a7b2d8e3f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f";

// The process id keeps parallel test runs apart and the random number separates calls within one
// process. The directory is left to the caller to remove.
fs::path FreshDir(const std::string& what) {
    const auto dir =
        fs::temp_directory_path() / ("salvo-" + what + "-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    return dir;
}

bool Contains(const std::vector<char>& haystack, std::span<const std::uint8_t> needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// Gives each test an empty data directory but starts no server, so a test can first put files
// there or choose the port.
class IdentityTest : public LoopbackServerTest {
protected:
    void SetUp() override { dataDir_ = FreshDir("identity"); }
    void TearDown() override {
        // This override replaces the base TearDown, so it has to stop the server itself, and
        // before the directory goes, because the server thread may still be using files in it.
        // Without a running thread StopServer does nothing.
        StopServer();
        fs::remove_all(dataDir_);
    }

    // Port 0 lets the system pick a free port, which StartServer reads back into port_. Passing an
    // earlier port brings a server back at the same address, which a test of pinned addresses
    // needs.
    void Start(const fs::path& dataDir, std::uint16_t port = 0) {
        ServerOptions options = TestOptions();
        options.dataDir = dataDir;
        options.port = port;
        StartServer(options);
    }

    // A session speaking as `user` with the key of `keyLabel`, or anonymous without a user.
    net::ConnectSettings As(const TestClient& client, std::optional<std::string> user,
                            const std::string& keyLabel = "", std::uint16_t port = 0) const {
        // Port 0 means the running server's own port; another value sends the session elsewhere,
        // such as through a relay or to a fake server.
        net::ConnectSettings settings = client.Settings(port != 0 ? port : port_);
        settings.userName = std::move(user);
        if (settings.userName) settings.credentials.userKey = TestKey(keyLabel);
        return settings;
    }

    // True only if an answer arrives within the wait and carries no error, so silence counts as a
    // refusal too. The answer is taken out of the client's stored events, so a second call can't
    // mistake it for its own.
    static bool Writes(TestClient& client, std::uint32_t id) {
        client.Send(net::LeaderboardWrite{id, "Hard", 150 * id, false});
        const auto answer = client.Next<net::LeaderboardAnswer>();
        return answer && !answer->error;
    }

    // What a server of the older kind left: "ann" bound to the salted hash of kOldSecret.
    void WriteOlderIdentityStore() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dataDir_ / store::IdentityStore::kFileName).c_str(), &db),
                  SQLITE_OK);
        // The migration test repeats this salt to compute the same stored hash again; change both
        // together.
        const std::vector<std::uint8_t> salt(16, 0x5a);
        const auto hash = identity::LegacySecretHash(salt, kOldSecret);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE identities (name TEXT PRIMARY KEY NOT NULL,"
                               " salt BLOB NOT NULL, secret_hash BLOB NOT NULL);"
                               "PRAGMA user_version = 1;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO identities VALUES ('ann', ?1, ?2)", -1, &insert,
                           nullptr);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so salt and hash must
        // stay alive and unchanged until the step below has run.
        sqlite3_bind_blob(insert, 1, salt.data(), 16, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // The statement has to be finalized first, since sqlite3_close refuses to close a
        // connection that still has one open.
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    fs::path dataDir_;
};

TEST_F(IdentityTest, AVerifiedPlayerIsKnownInRoomsByItsNameAndAnImpostorIsMarked) {
    Start(dataDir_);
    TestClient ann("captain");  // the nickname gives way to the verified name
    // The store is empty, so this first signed session binds "ann" to the key; the impostors below
    // come too late for it.
    ASSERT_TRUE(ann.Connect(As(ann, "ann", "ann-key")));
    EXPECT_TRUE(ann.net.IsVerified());
    EXPECT_TRUE(Writes(ann, 1));

    struct Impostor {
        const char* what;
        std::optional<std::string> user;
        const char* keyLabel;
    };
    for (const Impostor& impostor : {Impostor{"no identity", std::nullopt, ""},
                                     Impostor{"another key for the name", "ann", "guessed-key"}}) {
        SCOPED_TRACE(impostor.what);
        TestClient mallory("ann");
        // An unproven name doesn't stop the connection: the session is let in, only without the
        // verified flag and without leaderboard writes.
        ASSERT_TRUE(mallory.Connect(As(mallory, impostor.user, impostor.keyLabel)));
        EXPECT_FALSE(mallory.net.IsVerified());
        EXPECT_FALSE(Writes(mallory, 2));

        ASSERT_TRUE(ann.Create("duel"));
        const auto joined = mallory.Join("duel");
        ASSERT_TRUE(joined);
        ASSERT_EQ(joined->members.size(), 2u);
        // Both members show as "ann", so the flag is the only thing besides the id that tells them
        // apart.
        EXPECT_EQ(joined->members[0], (net::Member{1, "ann", true}));
        EXPECT_EQ(joined->members[1], (net::Member{2, "ann", false}));
        const auto entered = ann.Next<net::PlayerEntered>();
        ASSERT_TRUE(entered);
        EXPECT_EQ(net::ShownNickname(entered->player), "ann (unverified)");
        EXPECT_EQ(mallory.net.Members().at(1), (net::Member{1, "ann", true}));
        // Both leave, and each departure is confirmed, so that the next pass can create "duel"
        // again and ann isn't still in a room.
        ann.Send(net::LeaveRoom{});
        ASSERT_TRUE(ann.Next<net::RoomLeft>());
        mallory.Send(net::LeaveRoom{});
        ASSERT_TRUE(mallory.Next<net::RoomLeft>());
    }
}

// Anyone may name an open room after a proven player; the lobby shows whose proof stands behind
// each name before anybody joins.
TEST_F(IdentityTest, TheLobbyMarksWhichOpenRoomsTheirNamesOwnerHolds) {
    Start(dataDir_);
    TestClient ann("ann");
    ASSERT_TRUE(ann.Connect(As(ann, "ann", "ann-key")));
    ASSERT_TRUE(ann.Create("ann"));
    TestClient spoof("bea");
    ASSERT_TRUE(spoof.Connect(As(spoof, std::nullopt)));
    ASSERT_TRUE(spoof.Create("bea"));
    TestClient watcher("watcher");
    ASSERT_TRUE(watcher.Connect(As(watcher, std::nullopt)));
    watcher.Send(net::JoinLobby{});
    std::map<std::string, bool> proven;
    // Lists may come more than once and may not show both rooms at first, so results gather in the
    // map until both names are there. The short wait inside lets the loop check its deadline.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         proven.size() < 2 && std::chrono::steady_clock::now() < deadline;) {
        if (auto list = watcher.Next<net::RoomList>(std::chrono::milliseconds(100))) {
            const auto details = watcher.Next<net::RoomListDetails>();
            ASSERT_TRUE(details) << "a list is followed by its details";
            // Bit i of ownerVerified belongs to rooms[i]. With the rooms ann, bea and a mask of 1,
            // ann gets 1 >> 0 = 1 (true) and bea gets 1 >> 1 = 0 (false).
            for (std::size_t i = 0; i < list->rooms.size(); ++i)
                proven[list->rooms[i].name] = (details->ownerVerified >> i) & 1u;
        }
    }
    EXPECT_EQ(proven, (std::map<std::string, bool>{{"ann", true}, {"bea", false}}));
}

// The hello's signature covers the session's own challenge: taken off the wire and sent in
// another session, it proves nothing.
TEST_F(IdentityTest, AHelloTakenFromAnotherSessionProvesNothing) {
    Start(dataDir_);
    const auto key = TestKey("ann-key");
    net::Bytes captured;
    {
        RawPeer genuine(port_);
        ASSERT_TRUE(genuine.WaitConnected());
        ASSERT_TRUE(genuine.WaitForMessage<net::Challenge>());
        const auto challenge = std::get<net::Challenge>(genuine.received.back());
        const net::Bytes nonce(net::kNonceBytes, 3);
        const net::Bytes userKey(key->Public().begin(), key->Public().end());
        // The signed transcript joins the server's nonce and key with the name, the user key and
        // the client's nonce. In the replay all but the server's nonce stay the same, so that
        // nonce alone must make the signature fail.
        const auto signature = key->Sign(
            identity::HelloTranscript(challenge.nonce, challenge.serverKey, "ann", userKey, nonce));
        captured = net::EncodeClientMessage(net::Hello{
            "1", "ann", nonce,
            net::HelloIdentity{"ann", userKey, net::Bytes(signature.begin(), signature.end())}});
        genuine.Send(captured);
        ASSERT_TRUE(genuine.WaitForMessage<net::Welcome>());
        // Shows that the captured bytes are a valid proof in their own session; otherwise the
        // refusal below could come from a badly built hello.
        EXPECT_TRUE(std::get<net::Welcome>(genuine.received.back()).verified);
    }
    RawPeer replay(port_);
    ASSERT_TRUE(replay.WaitConnected());
    ASSERT_TRUE(replay.WaitForMessage<net::Challenge>());
    replay.Send(captured);
    ASSERT_TRUE(replay.WaitForMessage<net::Welcome>());
    EXPECT_FALSE(std::get<net::Welcome>(replay.received.back()).verified);
    replay.Send(net::EncodeClientMessage(net::LeaderboardWrite{1, "Hard", 999999, true}));
    ASSERT_TRUE(replay.WaitForMessage<net::LeaderboardAnswer>());
    EXPECT_TRUE(std::get<net::LeaderboardAnswer>(replay.received.back()).error);
}

// A name an older client bound to its secret moves to the player's key with an HMAC over the
// session's challenge; neither the secret, nor the key's seed, nor the hash the server keeps
// crosses the wire.
TEST_F(IdentityTest, AnOlderClientsNameMovesToItsKeyWithoutTheSecretOnTheWire) {
    // Has to come before Start, so the server finds the older table when it opens the directory.
    WriteOlderIdentityStore();
    Start(dataDir_);

    // Must derive the seed the way TestKey does, or the seed entries in the list below would stand
    // for unrelated bytes.
    const auto seedOf = [](const std::string& label) {
        return identity::Sha256(identity::AsBytes(label));
    };
    {
        TestClient squatter("ann");
        ASSERT_TRUE(squatter.Connect(As(squatter, "ann", "squatter-key")));
        EXPECT_FALSE(squatter.net.IsVerified()) << "a key alone does not take an older name";
        auto wrong = As(squatter, "ann", "squatter-key");
        // Same length and hex alphabet as the real secret, so the proof is well formed and only
        // its value is wrong.
        wrong.credentials.legacySecret = std::string(64, '0');
        TestClient guesser("ann");
        ASSERT_TRUE(guesser.Connect(wrong));
        EXPECT_FALSE(guesser.net.IsVerified()) << "a wrong secret's proof";
    }

    // The relay sits between ann and the server and records datagrams; ann's settings use its port
    // instead of the server's.
    salvo::testing::UdpRelay wire(port_);
    TestClient ann("ann");
    auto settings = As(ann, "ann", "ann-key", wire.Port());
    settings.credentials.legacySecret = kOldSecret;
    ASSERT_TRUE(ann.Connect(settings));
    EXPECT_TRUE(ann.net.IsVerified());
    EXPECT_TRUE(Writes(ann, 1));

    const std::vector<std::uint8_t> salt(16, 0x5a);
    const auto storedHash = identity::LegacySecretHash(salt, kOldSecret);
    const auto seed = seedOf("ann-key");
    const std::string seedHex = identity::ToHex(seed);
    const auto secretBytes = identity::FromHex(kOldSecret, 32);
    ASSERT_TRUE(secretBytes);
    // kOldSecret has 64 hex characters, hence the end pointer at +64; decoded, they give the 32
    // bytes of the second entry.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> secrets = {
        {"the secret's text", {kOldSecret, kOldSecret + 64}},
        {"the secret's bytes", *secretBytes},
        {"the hash the server keeps", {storedHash.begin(), storedHash.end()}},
        {"the key's seed", {seed.begin(), seed.end()}},
        {"the key's seed as text", {seedHex.begin(), seedHex.end()}},
    };
    const auto sent = wire.Sent();
    // Without this, a relay that recorded nothing would let the loop below pass without checking
    // anything.
    ASSERT_FALSE(sent.empty());
    for (const auto& datagram : sent) {
        for (const auto& [what, bytes] : secrets) {
            EXPECT_FALSE(Contains(datagram, bytes)) << what << " crossed the wire";
        }
    }

    // Moved for good: the key alone now owns the name, the secret no longer does.
    TestClient again("ann");
    ASSERT_TRUE(again.Connect(As(again, "ann", "ann-key")));
    EXPECT_TRUE(again.net.IsVerified());
    TestClient old("ann");
    // Even the right secret fails with a new key now, because the move to ann's key ended the
    // older binding.
    auto oldSettings = As(old, "ann", "other-key");
    oldSettings.credentials.legacySecret = kOldSecret;
    ASSERT_TRUE(old.Connect(oldSettings));
    EXPECT_FALSE(old.net.IsVerified());
}

TEST_F(IdentityTest, AServerWithAnotherKeyAtAPinnedAddressIsRefusedUntilItsLineGoes) {
    const auto config = FreshDir("known");
    auto pins = std::make_shared<const store::KnownServers>(config / "known_servers");
    // Calls the NetClient directly, because TestClient::Connect waits for a ConnectedEvent and
    // reports failure without one, while one client here is meant to be turned away.
    auto connect = [&](TestClient& client) {
        auto settings = As(client, "ann", "ann-key");
        settings.credentials.knownServers = pins;
        std::string error;
        EXPECT_TRUE(client.net.Connect(settings, error)) << error;
    };

    Start(dataDir_);
    // The pin is stored under address and port, so each later server must take this same port to
    // be compared with it.
    const std::uint16_t port = port_;
    {
        TestClient first("ann");
        connect(first);
        ASSERT_TRUE(first.Next<net::ConnectedEvent>());
    }
    std::ifstream pinned(pins->File());
    const std::string text((std::istreambuf_iterator<char>(pinned)), {});
    EXPECT_NE(text.find("127.0.0.1:" + std::to_string(port) + " " +
                        identity::ToHex(server_->Core().PublicKey())),
              std::string::npos)
        << text;

    // The same server restarted keeps its key.
    StopServer();
    Start(dataDir_, port);
    {
        TestClient again("ann");
        connect(again);
        ASSERT_TRUE(again.Next<net::ConnectedEvent>());
    }

    // Another server at the address: another key.
    StopServer();
    // An empty directory makes the server create a new key, while the port and so the pinned line
    // stay the same.
    const auto otherDir = FreshDir("other-server");
    Start(otherDir, port);
    TestClient refused("ann");
    connect(refused);
    const auto ended = refused.Next<net::DisconnectedEvent>();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->cause, net::DisconnectCause::UntrustedServer);
    EXPECT_NE(ended->message.find(pins->File().string()), std::string::npos) << ended->message;
    EXPECT_NE(ended->message.find("delete that line"), std::string::npos) << ended->message;
    // Next removed only the disconnect event, so an earlier ConnectedEvent would still be among
    // the stored ones.
    EXPECT_FALSE(refused.HasSeen<net::ConnectedEvent>());

    // The file holds just this one pin, so removing it does the same as deleting the line. The
    // pins object stays in use and has to notice that the file is gone.
    fs::remove(pins->File());
    TestClient trusting("ann");
    connect(trusting);
    EXPECT_TRUE(trusting.Next<net::ConnectedEvent>());
    fs::remove_all(otherDir);
    fs::remove_all(config);
}

// A server that shows a key it does not hold (a relay showing the real server's key) cannot
// sign the welcome.
TEST_F(IdentityTest, AWelcomeThatDoesNotProveTheShownKeyIsRefused) {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    // The address was left with port 0, so the system picks a free one; fake->address.port below
    // is the port actually bound.
    ENetHost* fake = enet_host_create(&address, 2, net::kChannelCount, 0, 0);
    ASSERT_NE(fake, nullptr);
    const auto shown = TestKey("the real server");
    const auto held = TestKey("the relay");

    TestClient client("ann");
    std::string error;
    ASSERT_TRUE(client.net.Connect(As(client, "ann", "ann-key", fake->address.port), error))
        << error;
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    std::optional<net::DisconnectedEvent> ended;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        // One thread plays both sides, so each turn gives the fake server and the client about 5
        // ms; a long wait on either would stall the handshake.
        ENetEvent event;
        while (enet_host_service(fake, &event, 5) > 0) {
            auto send = [&](const net::ServerMessage& message) {
                const auto bytes = net::EncodeServerMessage(message);
                // enet_packet_create copies the bytes, so the local buffer may go once the lambda
                // returns.
                enet_peer_send(
                    event.peer, 0,
                    enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
            };
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                send(net::Challenge{net::Bytes(net::kNonceBytes, 1),
                                    net::Bytes(shown->Public().begin(), shown->Public().end())});
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
                // The first message from the client is answered unread, with a signature from the
                // held key instead of the shown one. The welcome says verified, yet the client
                // must refuse it.
                const auto signature = held->Sign(std::vector<std::uint8_t>{1, 2, 3});
                send(net::Welcome{true, net::Bytes(signature.begin(), signature.end())});
            }
        }
        ended = client.Next<net::DisconnectedEvent>(std::chrono::milliseconds(5));
    }
    // Destroyed before the assertions, since a failing ASSERT returns at once and would leave the
    // host open.
    enet_host_destroy(fake);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->cause, net::DisconnectCause::UntrustedServer);
    EXPECT_NE(ended->message.find("did not prove the key"), std::string::npos) << ended->message;
    EXPECT_FALSE(client.HasSeen<net::ConnectedEvent>());
}

}  // namespace
}  // namespace salvo::server::testing
