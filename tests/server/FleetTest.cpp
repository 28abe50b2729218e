// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FleetRecords.h"
#include "LoopbackFixture.h"
#include "RedisClient.h"
#include "ServerGroup.h"
#include "Stores.h"
#include "platform/services/store/SecretFile.h"
#include "support/RedisProcess.h"
#include "support/TestKeys.h"

namespace salvo::server::testing {
namespace {

namespace fs = std::filesystem;
using salvo::testing::RedisProcess;
using salvo::testing::TestKey;

TEST(RedisAddressTest, UrlsAreReadOrRefusedWithAReason) {
    const struct {
        const char* url;
        const char* host;  // nullptr: refused
        int port;
        const char* password;
        int database;
        const char* user = "";
    } cases[] = {
        {"redis://127.0.0.1", "127.0.0.1", 6379, "", 0},
        {"redis://cache.example.net:6380/2", "cache.example.net", 6380, "", 2},
        {"redis://:s3cret@10.0.0.5:7000", "10.0.0.5", 7000, "s3cret", 0},
        {"redis://:p@ss@host", "host", 6379, "p@ss", 0},
        {"redis://fleet:pw@host", "host", 6379, "pw", 0, "fleet"},
        {"http://127.0.0.1", nullptr, 0, "", 0},
        {"redis://", nullptr, 0, "", 0},
        {"redis://host:0", nullptr, 0, "", 0},
        {"redis://host:99999", nullptr, 0, "", 0},
        {"redis://host/x", nullptr, 0, "", 0},
        {"redis://user@host", nullptr, 0, "", 0},
        {"rediss://cache.example.net", "cache.example.net", 6379, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string error;
        const auto address = RedisAddress::Parse(c.url, error);
        if (c.host == nullptr) {
            EXPECT_FALSE(address);
            EXPECT_NE(error.find("--redis"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(address) << error;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->password, c.password);
        EXPECT_EQ(address->database, c.database);
        EXPECT_EQ(address->user, c.user);
        // What is shown of it never holds the password.
        if (*c.password != '\0') {
            EXPECT_EQ(address->Describe().find(c.password), std::string::npos);
        }
        if (*c.user != '\0') {
            EXPECT_EQ(address->Describe().find(c.user), std::string::npos);
        }
    }
}

// A redis-server of the test's own, and the servers of a fleet around it.
class FleetTest : public ::testing::Test {
protected:
    // A skip returns from here before dir_ and redis_ are set, and TearDown still runs, so
    // TearDown has to cope with an empty path and a null process.
    void SetUp() override {
        if (!RedisProcess::Available())
            GTEST_SKIP() << "skipped: redis-server is not installed (scripts/setup installs it)";
        // The process id and a random number keep test runs side by side, and tests within one
        // process, out of each other's files.
        dir_ = fs::temp_directory_path() / ("salvo-fleet-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::random_device{}()));
        redis_ = std::make_unique<RedisProcess>(dir_ / "redis");
        ASSERT_TRUE(redis_->Start()) << redis_->Log();
    }

    void TearDown() override {
        // The servers stop while Redis is still up, and the directory goes last, once nothing
        // writes to it. The error code keeps a failed removal from throwing.
        for (auto& server : servers_) server.reset();
        redis_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // A server of two workers in the fleet, run on a thread of its own.
    struct Running {
        std::unique_ptr<ServerGroup> group;
        std::thread thread;
        // The thread runs on a raw pointer to the group, so it has to be joined before the group
        // is destroyed. Destroying a thread that is still joinable would also end the whole
        // process. If no thread was started there is nothing to stop.
        ~Running() {
            if (thread.joinable()) {
                group->RequestStop();
                thread.join();
            }
        }
    };

    // The fleet's keys file, with the keys of the servers a test may start (made in their data
    // folders before they start, as an operator would).
    fs::path FleetKeys() {
        const fs::path file = dir_ / "fleet.keys";
        if (!fs::exists(file)) {
            std::ofstream keys(file);
            for (const char* name : {"a", "b", "c"}) {
                fs::create_directories(dir_ / name);
                const auto key = store::SecretFile::LoadOrCreate(
                    dir_ / name / store::SecretFile::kServerKeyFileName);
                keys << identity::ToHex(key.SigningKey()->Public()) << "  # server " << name
                     << "\n";
            }
        }
        return file;
    }

    std::uint16_t StartServer(const std::string& name) {
        ServerOptions options;
        options.fleetKeysFile = FleetKeys();
        options.bindAddress = "127.0.0.1";
        options.port = 0;
        options.workers = 2;
        options.shutdownGrace = 300ms;
        options.roomListInterval = 50ms;
        options.redisUrl = redis_->Url();
        options.dataDir = dir_ / name;
        fs::create_directories(options.dataDir);
        auto running = std::make_unique<Running>();
        running->group = std::make_unique<ServerGroup>(options);
        std::string error;
        EXPECT_TRUE(running->group->Start(error)) << error;
        const std::uint16_t port = running->group->Port();
        running->thread = std::thread([group = running->group.get()] { group->Run(); });
        servers_.push_back(std::move(running));
        return port;
    }

    fs::path dir_;
    std::unique_ptr<RedisProcess> redis_;
    std::vector<std::unique_ptr<Running>> servers_;
};

// A PIN made on one server is taken on every other, and a player asking another server for it
// is sent to the one that holds it.
TEST_F(FleetTest, APinMadeOnOneServerIsJoinedThroughAnother) {
    const std::uint16_t a = StartServer("a");
    const std::uint16_t b = StartServer("b");
    TestClient alice("alice"), bob("bob");
    ASSERT_TRUE(alice.Connect(a));
    ASSERT_TRUE(bob.Connect(b));
    alice.Send(net::CreateRoom{"4321", false, true, 2});
    ASSERT_TRUE(alice.Next<net::RoomJoined>());

    bob.Send(net::CreateRoom{"4321", false, true, 2});
    const auto taken = bob.Next<net::CreateRoomFailed>();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->code, static_cast<std::int32_t>(net::RoomError::NameTaken));
    bob.Send(net::JoinRoom{"4321"});
    const auto joined = bob.Next<net::RoomJoined>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->members.size(), 2u);
    EXPECT_EQ(bob.net.ServerAddress(), alice.net.ServerAddress());
    EXPECT_TRUE(alice.Next<net::PlayerEntered>());
    alice.Send(net::Instantiate{1001, 1, "MultiplayerCube", {}});
    EXPECT_TRUE(bob.Next<net::Instantiate>());

    // A watcher asking another server is sent on to the match too.
    TestClient wendy("wendy");
    ASSERT_TRUE(wendy.Connect(b));
    wendy.Send(net::WatchRoom{"4321"});
    const auto watching = wendy.Next<net::WatchJoined>();
    ASSERT_TRUE(watching);
    EXPECT_EQ(watching->players.size(), 2u);
    EXPECT_EQ(wendy.net.ServerAddress(), alice.net.ServerAddress());

    // A name nobody holds is missing everywhere; once the room is gone its name is free again.
    TestClient carol("carol");
    ASSERT_TRUE(carol.Connect(b));
    carol.Send(net::JoinRoom{"9999"});
    const auto missing = carol.Next<net::JoinRoomFailed>();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, static_cast<std::int32_t>(net::RoomError::NotFound));
    alice.Send(net::LeaveRoom{});
    bob.Send(net::LeaveRoom{});
    ASSERT_TRUE(bob.Next<net::RoomLeft>());
    std::this_thread::sleep_for(200ms);
    carol.Send(net::CreateRoom{"4321", false, true, 2});
    EXPECT_TRUE(carol.Next<net::RoomJoined>());
}

// Scores and the names that may write them are the fleet's: what one server took, every other
// shows and holds to.
TEST_F(FleetTest, ScoresAndNamesAreTheFleetsNotOneServers) {
    const std::uint16_t a = StartServer("a");
    const std::uint16_t b = StartServer("b");
    // Each client built with this claims the user name "ann"; only the key differs, so the key
    // alone decides who is verified.
    auto as = [](TestClient& client, std::uint16_t port, const std::string& key) {
        net::ConnectSettings settings = client.Settings(port);
        settings.userName = "ann";
        settings.credentials.userKey = TestKey(key);
        return settings;
    };
    TestClient ann("ann");
    ASSERT_TRUE(ann.Connect(as(ann, a, "ann's key")));
    ASSERT_TRUE(ann.net.IsVerified());
    ann.Send(net::LeaderboardWrite{1, "Hard", 4500, false});
    const auto written = ann.Next<net::LeaderboardAnswer>();
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->error) << written->errorText;

    TestClient reader("reader");
    ASSERT_TRUE(reader.Connect(b));
    reader.Send(net::LeaderboardRead{2, "Hard", net::LeaderboardStart::Top, 10});
    const auto board = reader.Next<net::LeaderboardAnswer>();
    ASSERT_TRUE(board);
    ASSERT_FALSE(board->error) << board->errorText;
    ASSERT_EQ(board->entries.size(), 1u);
    EXPECT_EQ(board->entries[0].userId, "ann");
    EXPECT_EQ(board->entries[0].score, 4500);

    TestClient impostor("ann");
    // A wrong key does not refuse the connection; the session just stays unverified.
    ASSERT_TRUE(impostor.Connect(as(impostor, b, "another key")));
    EXPECT_FALSE(impostor.net.IsVerified());
    // Connecting with the first key after the impostor shows that the failed claim did not take
    // the name over.
    TestClient again("ann");
    ASSERT_TRUE(again.Connect(as(again, b, "ann's key")));
    EXPECT_TRUE(again.net.IsVerified());
}

// A server that stops leaves the directory at once: its listed rooms leave the other servers'
// lobbies and its names are free.
TEST_F(FleetTest, AServerThatStopsLeavesTheOthersLobbies) {
    const std::uint16_t a = StartServer("a");
    const std::uint16_t b = StartServer("b");
    TestClient host("host");
    ASSERT_TRUE(host.Connect(a));
    host.Send(net::CreateRoom{"open game", true, true, 2});
    ASSERT_TRUE(host.Next<net::RoomJoined>());
    TestClient seeker("seeker");
    ASSERT_TRUE(seeker.Connect(b));
    seeker.Send(net::JoinLobby{});
    // Keeps the size of the newest list and uses up the whole patience instead of returning at the
    // first one, since an early list may still show the old state. A wait of 100 ms without a list
    // leaves the count as it was; it starts at 0 on each call.
    auto listedWithin = [&](std::chrono::milliseconds patience) {
        std::size_t rooms = 0;
        for (const auto deadline = std::chrono::steady_clock::now() + patience;
             std::chrono::steady_clock::now() < deadline;)
            if (auto list = seeker.Next<net::RoomList>(100ms)) rooms = list->rooms.size();
        return rooms;
    };
    EXPECT_EQ(listedWithin(3s), 1u);
    // Destroying the entry requests the stop and joins the thread, so the server has finished
    // running before the next line. The empty slot stays in servers_, where the reset in TearDown
    // does nothing.
    servers_.front().reset();
    EXPECT_EQ(listedWithin(3s), 0u);
    TestClient next("next");
    ASSERT_TRUE(next.Connect(b));
    next.Send(net::CreateRoom{"open game", true, true, 2});
    EXPECT_TRUE(next.Next<net::RoomJoined>());
}

// The Redis boards rank and page exactly as the SQLite file does: the same writes read back the
// same from both.
TEST_F(FleetTest, RedisBoardsRankAndPageAsTheFileDoes) {
    std::string error;
    const auto address = RedisAddress::Parse(redis_->Url(), error);
    ASSERT_TRUE(address) << error;
    fs::create_directories(dir_ / "file");
    // Index 0 is the file and index 1 is Redis, here and in `updated`.
    std::unique_ptr<LeaderboardBackend> backends[] = {SqliteLeaderboards(dir_ / "file"),
                                                      RedisLeaderboards(*address)};
    struct Write {
        const char* user;
        std::int64_t score;
        bool force;
    };
    // Ties at 900 and 300, a better and a worse score for one user, a forced lower one.
    const Write writes[] = {{"ann", 900, false},  {"bob", 300, false},  {"cat", 900, false},
                            {"dan", 1200, false}, {"eve", 300, false},  {"ann", 600, false},
                            {"fay", 900, false},  {"bob", 1500, false}, {"gus", -150, false},
                            {"hal", 300, false},  {"cat", 150, true},   {"ivy", 0, false}};
    std::vector<bool> updated[2];
    for (int b = 0; b < 2; ++b)
        for (const Write& w : writes) {
            const auto result = backends[b]->Write("Hard", w.user, w.score, w.force);
            ASSERT_FALSE(result.isError) << result.errorMessage;
            updated[b].push_back(result.updated);
        }
    // Both must also agree on which writes changed a score, not just on the final boards.
    EXPECT_EQ(updated[0], updated[1]);

    // Follows nextPage from the first page to the last and keeps each page as a list of its own,
    // so a comparison also catches entries split differently between pages.
    auto pages = [](LeaderboardBackend& backend, store::PageResult first) {
        std::vector<std::vector<store::LeaderboardEntry>> all;
        for (store::PageResult page = std::move(first);;
             page = backend.ReadNextPage(page.nextPage)) {
            EXPECT_FALSE(page.isError) << page.errorMessage;
            all.push_back(page.entries);
            // Nine users at one entry a page need about nine pages. The cap ends the loop after 21
            // if a backend never reports its last page.
            if (!page.hasNextPage || all.size() > 20) break;
        }
        return all;
    };
    // With nine users on the board, 1 and 3 divide it evenly, 5 leaves a partial page and 32 is
    // more than there are.
    for (std::int32_t limit : {1, 3, 5, 32}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        EXPECT_EQ(pages(*backends[0], backends[0]->ReadTop("Hard", limit)),
                  pages(*backends[1], backends[1]->ReadTop("Hard", limit)));
        // Covers a user near the top, members of both ties, the zero and negative scores at the
        // bottom, and a user with no entry.
        for (const char* user : {"dan", "fay", "eve", "ivy", "gus", "nobody"}) {
            SCOPED_TRACE(user);
            EXPECT_EQ(pages(*backends[0], backends[0]->ReadAroundUser("Hard", user, limit)),
                      pages(*backends[1], backends[1]->ReadAroundUser("Hard", user, limit)));
        }
    }
    // Equal results could still be equally wrong, so the order is also checked against known
    // values: bob rose from 300 to 1500, dan has 1200, and ann keeps her 900 despite the later,
    // unforced 600.
    const auto top = backends[1]->ReadTop("Hard", 3);
    ASSERT_EQ(top.entries.size(), 3u);
    EXPECT_EQ(top.entries[0].userId, "bob");
    EXPECT_EQ(top.entries[2].userId, "ann");  // the first of the tie at 900
}

// Whoever could write to Redis once redirected players: a place naming a third party's host and
// key was taken as is (a join of PIN 4321 was sent there), and a forged listing showed in every
// server's lobby. Records not signed by a server of the fleet, under their own key, are skipped.
TEST_F(FleetTest, RecordsNotSignedByTheFleetRedirectNobodyAndListNothing) {
    const std::uint16_t a = StartServer("a");
    std::string error;
    RedisClient writer(*RedisAddress::Parse(redis_->Url(), error), 10s);
    const auto stranger = identity::SigningKey::Generate();
    const std::string elsewhere = "evil.example 7777 " + identity::ToHex(stranger->Public()) + " 0";
    auto roomKey = [](const std::string& pin) { return "salvo:room:1:1:" + pin; };
    ASSERT_FALSE(writer.Command({"SET", roomKey("4321"), elsewhere}).IsError());
    ASSERT_FALSE(
        writer.Command({"SET", roomKey("4322"), SignRecord(*stranger, roomKey("4322"), elsewhere)})
            .IsError());
    // A real record of the fleet's, copied under another room's name, proves nothing there.
    TestClient host("host");
    ASSERT_TRUE(host.Connect(a));
    ASSERT_TRUE(host.Create("5555", 2, false));
    const RedisReply real = writer.Command({"GET", roomKey("5555")});
    ASSERT_EQ(real.type, RedisReply::Type::String);
    ASSERT_FALSE(writer.Command({"SET", roomKey("4323"), real.text}).IsError());
    for (const std::string pin : {"4321", "4322", "4323"}) {
        SCOPED_TRACE(pin);
        TestClient player("player" + pin);
        ASSERT_TRUE(player.Connect(a));
        player.Send(net::JoinRoom{pin});
        const auto failed = player.Next<net::JoinRoomFailed>();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code, static_cast<std::int32_t>(net::RoomError::NotFound));
        // Sent on, if at all, only to the worker of this server that holds such names.
        EXPECT_EQ(player.net.ServerAddress().rfind("127.0.0.1:", 0), 0u)
            << player.net.ServerAddress();
    }

    // Forged listings, unsigned and signed by a stranger, beside a real room.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string listing = "1\tfree gold\t1\t2\t1\t1\n";
    for (const std::string server : {"evil:1", "evil:2"}) {
        const std::string record = server == "evil:1"
                                       ? listing
                                       : SignRecord(*stranger, "salvo:lobby:" + server,
                                                    "beat " + std::to_string(now) + "\n" + listing);
        ASSERT_FALSE(writer.Command({"ZADD", "salvo:servers", std::to_string(now + 60000), server})
                         .IsError());
        ASSERT_FALSE(
            writer.Command({"SET", "salvo:lobby:" + server, record, "EX", "60"}).IsError());
    }
    TestClient opener("opener");
    ASSERT_TRUE(opener.Connect(a));
    ASSERT_TRUE(opener.Create("open game"));
    TestClient seeker("seeker");
    ASSERT_TRUE(seeker.Connect(a));
    seeker.Send(net::JoinLobby{});
    std::vector<std::string> names;
    for (const auto deadline = std::chrono::steady_clock::now() + 3s;
         std::chrono::steady_clock::now() < deadline;) {
        if (auto list = seeker.Next<net::RoomList>(100ms)) {
            names.clear();
            for (const auto& room : list->rooms) names.push_back(room.name);
        }
    }
    EXPECT_EQ(names, std::vector<std::string>{"open game"});
}

// Redis over TLS (rediss://): commands go through when Redis's certificate comes from a trusted
// CA and names the host; one no trusted CA signed is refused, and says so.
TEST(RedisTlsTest, CommandsGoOverTlsOnlyToATrustedCertificate) {
    if (!RedisProcess::Available()) GTEST_SKIP() << "skipped: redis-server is not installed";
    const fs::path dir =
        fs::temp_directory_path() / ("salvo-redis-tls-" + std::to_string(::getpid()));
    RedisProcess redis(dir);
    ASSERT_TRUE(redis.StartTls()) << redis.Log();
    std::string error;
    const auto trusted = RedisAddress::Parse(redis.Url(), {}, redis.CaFile(), error);
    ASSERT_TRUE(trusted) << error;
    EXPECT_TRUE(trusted->tls);
    {
        // Patience for a handshake under the sanitizers on two busy cores: a time-out here is
        // only ever a failure, never the outcome looked for.
        RedisClient client(*trusted, 30s);
        EXPECT_EQ(client.Command({"SET", "salvo:tls", "over tls"}).type, RedisReply::Type::Status);
        const RedisReply got = client.Command({"GET", "salvo:tls"});
        EXPECT_EQ(got.text, "over tls");
    }
    // The system's CAs never signed the test's own.
    RedisClient stranger(*RedisAddress::Parse(redis.Url(), error), 30s);
    const RedisReply refused = stranger.Command({"PING"});
    EXPECT_TRUE(refused.IsError());
    EXPECT_NE(refused.text.find("not trusted"), std::string::npos) << refused.text;
    // Nor does plain RESP reach a Redis that speaks TLS only.
    std::string plainUrl = redis.Url();
    plainUrl.erase(5, 1);
    RedisClient plain(*RedisAddress::Parse(plainUrl, error), 2s);
    EXPECT_TRUE(plain.Command({"PING"}).IsError());
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// The keys file is read strictly: a line that is no key stops the server, saying which.
TEST(FleetKeysTest, AFileOfKeysIsReadOrRefusedWithTheLine) {
    const fs::path file =
        fs::temp_directory_path() / ("salvo-fleet-keys-" + std::to_string(::getpid()));
    const std::string key = identity::ToHex(identity::SigningKey::Generate()->Public());
    struct Case {
        std::string text;
        std::size_t keys;  // 0 with `line`: refused
        const char* line = "";
    };
    const Case cases[] = {
        {"# the fleet\n" + key + "  # a\n\n" + key + "\r\n", 2},
        {"", 0},
        {key + "\nnot a key\n", 0, "line 2"},
        {key.substr(2) + "\n", 0, "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(file) << c.text;
        std::string error;
        const auto keys = LoadFleetKeys(file, error);
        if (*c.line != '\0') {
            EXPECT_FALSE(keys);
            EXPECT_NE(error.find(c.line), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(keys) << error;
        EXPECT_EQ(keys->size(), c.keys);
    }
    std::string error;
    EXPECT_FALSE(LoadFleetKeys(file.string() + ".missing", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    fs::remove(file);
}

}  // namespace
}  // namespace salvo::server::testing
