// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/OnlinePlayer.h"
#include "multiplayer/MatchWatcher.h"
#include "multiplayer/MultiplayerRoomListObject.h"
#include "platform/identity/Crypto.h"
#include "platform/net/NetClient.h"
#include "platform/services/store/ReplayShelf.h"
#include "platform/services/store/SecretFile.h"
#include "support/ChildProcess.h"
#include "support/LocalHttpsServer.h"
#include "support/RedisProcess.h"
#include "support/SalvoProcess.h"
#include "support/UdpRelay.h"

namespace salvo::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Both bots of a match run at the same pace; eight game seconds a wall second keeps a whole
// match within half a minute, well inside what the peers' network timing allows.
const std::string kTimeScale = "8";
constexpr auto kMatchPatience = 150s;

class OnlineBotTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("salvo-online-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "probe");
        probe_ = std::make_unique<LocalHttpsServer>(dir_ / "probe");
        ASSERT_TRUE(probe_->Ready()) << "openssl could not make the probe's certificates";
        server_ = std::make_unique<SalvoServerProcess>(dir_);
        ASSERT_TRUE(server_->Start()) << server_->Log();
        std::ofstream(dir_ / "salvo.toml")
            << "probe_url = \"" << probe_->Url() << "\"\nca_file = \"" << probe_->CaFile()
            << "\"\nnetwork_timeout_ms = 1500\n";
    }

    void TearDown() override {
        bots_.clear();
        other_.reset();
        server_.reset();
        redis_.reset();
        probe_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // A server of its own make for the test in place of the fixture's.
    void UseServer(std::vector<std::string> args) {
        server_ = std::make_unique<SalvoServerProcess>(dir_, std::move(args));
        ASSERT_TRUE(server_->Start()) << server_->Log();
    }

    [[nodiscard]] std::string Server() const {
        return "127.0.0.1:" + std::to_string(proxy_ ? proxy_->Port() : server_->Port());
    }

    // One salvo process of the player, with a config and data dir of its own, playing on
    // `server` (HOST:PORT), by default the fixture's.
    Child& Salvo(const std::string& player, std::vector<std::string> args,
                 const std::string& server = {}) {
        const fs::path home = dir_ / player;
        fs::create_directories(home);
        args.insert(args.begin(),
                    {SalvoBinary(), "--config", (dir_ / "salvo.toml").string(), "--server",
                     server.empty() ? Server() : server, "--player", player});
        const std::string name = player + "-" + std::to_string(bots_.size());
        bots_.push_back(std::make_unique<Child>(
            args, dir_ / (name + ".log"),
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (home / "config").string()},
                                               {"XDG_DATA_HOME", (home / "data").string()}}));
        return *bots_.back();
    }

    Child& Bot(const std::string& player, const std::vector<std::string>& room,
               const std::string& server = {}) {
        // The bots' rooms and redirections are diagnostic lines: a verbose run shows them.
        std::vector<std::string> args = {
            "--headless", "--verbose",  "--realtime", "--time-scale",
            kTimeScale,   "--autoplay", "--seed",     std::to_string(1 + bots_.size())};
        args.insert(args.end(), room.begin(), room.end());
        return Salvo(player, args, server);
    }

    // Redis, the fixture's server on it and a second server of the same fleet (other_).
    void StartFleetOfTwo() {
        redis_ = std::make_unique<RedisProcess>(dir_ / "redis");
        ASSERT_TRUE(redis_->Start()) << redis_->Log();
        // Each server's key is made in its data folder first, and both go in the fleet's file.
        const fs::path keys = dir_ / "fleet.keys";
        {
            std::ofstream file(keys);
            for (const fs::path& data : {dir_ / "data", dir_ / "b" / "data"}) {
                fs::create_directories(data);
                file << identity::ToHex(store::SecretFile::LoadOrCreate(
                                            data / store::SecretFile::kServerKeyFileName)
                                            .SigningKey()
                                            ->Public())
                     << "\n";
            }
        }
        UseServer({"--redis", redis_->Url(), "--fleet-keys", keys.string()});
        other_ = std::make_unique<SalvoServerProcess>(
            dir_ / "b",
            std::vector<std::string>{"--redis", redis_->Url(), "--fleet-keys", keys.string()});
        ASSERT_TRUE(other_->Start()) << other_->Log();
    }

    // Joins the lobby of the server on `port` and hands it each room list until `seen` says
    // enough; false when the patience ran out first. A watcher whose connection fails or drops
    // joins again (on a busy machine a handshake may time out), and `trouble` says what happened.
    static bool WatchLobby(std::uint16_t port, Clock::duration patience,
                           const std::function<bool(const std::vector<net::RoomInfo>&)>& seen,
                           std::string* trouble = nullptr) {
        net::ConnectSettings settings;
        settings.port = port;
        settings.gameVersion = "1";
        settings.nickname = "watcher";
        const auto note = [&](const std::string& what) {
            if (trouble != nullptr) *trouble += (trouble->empty() ? "" : "; ") + what;
        };
        for (const auto deadline = Clock::now() + patience; Clock::now() < deadline;) {
            net::NetClient watcher;
            std::string error;
            if (!watcher.Connect(settings, error)) {
                note("could not connect: " + error);
                std::this_thread::sleep_for(100ms);
                continue;
            }
            for (bool connected = true; connected && Clock::now() < deadline;) {
                for (net::NetEvent& event : watcher.Poll(10ms)) {
                    if (std::holds_alternative<net::ConnectedEvent>(event)) {
                        if (!watcher.Send(net::JoinLobby{}, &error))
                            note("could not join: " + error);
                    } else if (auto* gone = std::get_if<net::DisconnectedEvent>(&event)) {
                        note("disconnected: " + gone->message);
                        connected = false;
                    } else if (auto* message = std::get_if<net::ServerMessage>(&event)) {
                        const auto* list = std::get_if<net::RoomList>(message);
                        if (list != nullptr && seen(list->rooms)) return true;
                    }
                }
            }
        }
        return false;
    }
    static bool Listed(const std::vector<net::RoomInfo>& rooms, const std::string& name) {
        return std::any_of(rooms.begin(), rooms.end(),
                           [&](const net::RoomInfo& room) { return room.name.find(name) == 0; });
    }

    static void ExpectOneWinAndOneLoss(Child& a, Child& b) {
        ASSERT_EQ(a.Wait(kMatchPatience), 0) << a.Output();
        ASSERT_EQ(b.Wait(kMatchPatience), 0) << b.Output();
        const bool aWon = a.Logged("Online match 1: won");
        EXPECT_NE(aWon, a.Logged("Online match 1: lost")) << a.Output();
        EXPECT_EQ(b.Logged("Online match 1: won"), !aWon) << b.Output();
        EXPECT_EQ(b.Logged("Online match 1: lost"), aWon) << b.Output();
    }

    fs::path dir_;
    std::unique_ptr<LocalHttpsServer> probe_;
    std::unique_ptr<RedisProcess> redis_;
    std::unique_ptr<SalvoServerProcess> server_;
    std::unique_ptr<SalvoServerProcess> other_;
    std::unique_ptr<UdpRelay> proxy_;
    std::vector<std::unique_ptr<Child>> bots_;
};

TEST_F(OnlineBotTest, TwoBotsPlayAPrivateMatchByPin) {
    // Through a relay that loses nothing, which counts what the players send. It stands in front
    // of one port: one worker keeps all the traffic on it.
    UseServer({"--workers", "1"});
    proxy_ = std::make_unique<UdpRelay>(server_->Port());
    Child& alice = Bot("alice", {"--pin", "1234"});
    Child& bob = Bot("bob", {"--pin", "1234"});
    ExpectOneWinAndOneLoss(alice, bob);
    // A cube's state goes out when it changes and once a second while it holds still: about a
    // thousand datagrams from both players together, where ten states a second made 2,600.
    EXPECT_LT(proxy_->Sent().size(), 1800u);
    // One made the room, the other found it taken and joined it.
    EXPECT_NE(alice.Logged("Created room with code 1234"),
              bob.Logged("Created room with code 1234"));
    // Each greeted the other through the quick-chat panel when the battle began.
    EXPECT_TRUE(alice.Logged("QuickChat: bob said \"Good luck!\"")) << alice.Output();
    EXPECT_TRUE(bob.Logged("QuickChat: alice said \"Good luck!\"")) << bob.Output();
}

// One datagram in twenty lost and 150 ms each way: the winner stays until the loser has seen the
// last shot, and both agree on the result. At one in ten, a resend and its acknowledgement fail
// together one time in five, and among the thousands of messages of a match one in several
// matches meets six failures in a row, after which ENet, as designed, ends the connection.
TEST_F(OnlineBotTest, ALossySlowLinkStillEndsInOneWinAndOneLoss) {
    UseServer({"--workers", "1"});
    proxy_ = std::make_unique<UdpRelay>(server_->Port(), 0.05, 150ms);
    // The other tests' short time-out would take the resends of such a link for a lost server.
    std::ofstream(dir_ / "salvo.toml") << "probe_url = \"" << probe_->Url() << "\"\nca_file = \""
                                       << probe_->CaFile() << "\"\nnetwork_timeout_ms = 10000\n";
    Child& heidi = Bot("heidi", {"--pin", "77"});
    Child& ivan = Bot("ivan", {"--pin", "77"});
    ExpectOneWinAndOneLoss(heidi, ivan);
    if (HasFailure()) std::fprintf(stderr, "SERVER LOG\n%s\n", server_->Log().c_str());
    EXPECT_FALSE(heidi.Logged(" has left the game")) << heidi.Output();
    EXPECT_FALSE(ivan.Logged(" has left the game")) << ivan.Output();
}

// Both bots ask the first worker for the PIN's room and are sent on to the worker that holds it,
// where they play as on a server of one.
TEST_F(OnlineBotTest, TwoBotsMeetOnTheWorkerThatHoldsTheirPin) {
    UseServer({"--workers", "4"});
    Child& judy = Bot("judy", {"--pin", "4321"});
    Child& karl = Bot("karl", {"--pin", "4321"});
    ExpectOneWinAndOneLoss(judy, karl);
    const std::string sentOn = "The server sent us on to 127.0.0.1:";
    EXPECT_TRUE(judy.Logged(sentOn)) << judy.Output();
    EXPECT_TRUE(karl.Logged(sentOn)) << karl.Output();
}

// Two salvo-servers and their Redis, each a process of its own: a PIN made on one is played
// through the other, and an open room of one is joined from the other's lobby.
TEST_F(OnlineBotTest, TwoServersOfAFleetPlayAsOne) {
    if (!RedisProcess::Available())
        GTEST_SKIP() << "skipped: redis-server is not installed (scripts/setup installs it)";
    StartFleetOfTwo();
    if (HasFatalFailure()) return;
    const std::string b = "127.0.0.1:" + std::to_string(other_->Port());

    // A private match by PIN and an open one found in the second server's lobby, side by side.
    Child& alice = Bot("alice", {"--pin", "4321"});
    Child& carol = Bot("carol", {"--open"});
    ASSERT_TRUE(alice.WaitForLog("Created room with code 4321", 30s)) << alice.Output();
    ASSERT_TRUE(carol.WaitForLog("Created room with name carol", 30s)) << carol.Output();
    // The room reaches the second server's lobby through Redis; a bot that looks before it is
    // there makes a room of its own.
    ASSERT_TRUE(WatchLobby(other_->Port(), 30s, [](const auto& rooms) {
        return Listed(rooms, "carol");
    })) << "carol's room never reached the second server's lobby";
    Child& bob = Bot("bob", {"--pin", "4321"}, b);
    Child& dave = Bot("dave", {"--open"}, b);
    ExpectOneWinAndOneLoss(alice, bob);
    ExpectOneWinAndOneLoss(carol, dave);
    for (Child* joiner : {&bob, &dave})
        EXPECT_TRUE(joiner->Logged("The server sent us on to 127.0.0.1:")) << joiner->Output();
    EXPECT_FALSE(dave.Logged("Created room")) << dave.Output();
}

// The same fleet: a score written through one server is read through the other, and the rooms of
// the one that is killed leave the other's lobby within their expiry.
TEST_F(OnlineBotTest, AFleetSharesItsBoardsAndForgetsADeadServersRooms) {
    if (!RedisProcess::Available())
        GTEST_SKIP() << "skipped: redis-server is not installed (scripts/setup installs it)";
    StartFleetOfTwo();
    if (HasFatalFailure()) return;
    const std::string b = "127.0.0.1:" + std::to_string(other_->Port());

    // The bot wins most Easy games; a few seeds make a loss in a row unlikely.
    std::string score;
    for (int seed = 1; seed <= 5 && score.empty(); ++seed) {
        Child& game = Salvo("erin", {"--headless", "--autoplay", "--games", "1", "--difficulty",
                                     "1", "--seed", std::to_string(seed)});
        ASSERT_EQ(game.Wait(120s), 0) << game.Output();
        const std::string log = game.Output();
        const std::string won = "Autoplay game 1: won, score ";
        if (const auto at = log.find(won); at != std::string::npos)
            score = log.substr(at + won.size(), log.find('\n', at) - at - won.size());
    }
    ASSERT_FALSE(score.empty()) << "no seed won";
    Child& scores = Salvo("erin", {"scores", "Easy"}, b);
    ASSERT_EQ(scores.Wait(60s), 0) << scores.Output();
    EXPECT_NE(scores.Output().find("erin"), std::string::npos) << scores.Output();
    EXPECT_NE(scores.Output().find(score), std::string::npos) << scores.Output();

    // An open room on the first server, seen from the second's lobby until the first dies.
    Child& frank = Bot("frank", {"--open"});
    ASSERT_TRUE(frank.WaitForLog("Created room with name frank", 30s)) << frank.Output();
    // Generous: on two busy cores the room reaches the other lobby late, and goes from it late.
    // Each half has a bound of its own, and a failure says which half ran out.
    const auto listedAt = Clock::now();
    std::string trouble;
    ASSERT_TRUE(WatchLobby(
        other_->Port(), 60s,
        [](const std::vector<net::RoomInfo>& rooms) { return Listed(rooms, "frank"); }, &trouble))
        << "frank's room never reached the second server's lobby; the watcher: "
        << (trouble.empty() ? "no trouble" : trouble);
    trouble.clear();
    server_->Signal(SIGKILL);
    const auto killedAt = Clock::now();
    std::vector<std::string> lastSeen;
    const bool gone = WatchLobby(
        other_->Port(), 60s,
        [&](const std::vector<net::RoomInfo>& rooms) {
            lastSeen.clear();
            for (const net::RoomInfo& room : rooms) lastSeen.push_back(room.name);
            return !Listed(rooms, "frank");
        },
        &trouble);
    const double goneAfter = std::chrono::duration<double>(Clock::now() - killedAt).count();
    ASSERT_TRUE(gone) << "the killed server's room stayed listed for " << goneAfter
                      << " s (listed after "
                      << std::chrono::duration<double>(killedAt - listedAt).count()
                      << " s); the last list held " << ::testing::PrintToString(lastSeen)
                      << "; the watcher: " << (trouble.empty() ? "no trouble" : trouble)
                      << "\nthe second server's log:\n"
                      << other_->Log();
    // Keys expire five seconds after the last renewal and lists go out within a second of
    // that; a busy machine's beats come a few seconds late, never a whole expiry's worth more.
    EXPECT_LT(goneAfter, 12.0);
}

// The probe passes but nothing answers on the server's port: the bot names the failure as soon
// as the connection attempt ends, not when its wait for a match runs out.
TEST_F(OnlineBotTest, AnUnreachableServerIsNamedAsSoonAsTheAttemptEnds) {
    server_->Kill();
    // The player's own time-out, not the fixture's short one.
    std::ofstream(dir_ / "salvo.toml")
        << "probe_url = \"" << probe_->Url() << "\"\nca_file = \"" << probe_->CaFile() << "\"\n";
    Child& kim = Bot("kim", {"--pin", "1234"});
    ASSERT_EQ(kim.Wait(60s), 1) << kim.Output();
    EXPECT_TRUE(kim.Logged("Online match 1: connection lost: ")) << kim.Output();
    EXPECT_FALSE(kim.Logged("no match started")) << kim.Output();
}

TEST_F(OnlineBotTest, TwoBotsPlayAnOpenMatchThroughTheLobby) {
    Child& carol = Bot("carol", {"--open"});
    // The second bot comes once the first one's room is listed, and joins it from the list.
    ASSERT_TRUE(carol.WaitForLog("Created room with name carol", 30s)) << carol.Output();
    Child& dave = Bot("dave", {"--open"});
    ExpectOneWinAndOneLoss(carol, dave);
    EXPECT_FALSE(dave.Logged("Created room")) << dave.Output();
}

TEST_F(OnlineBotTest, AWonGameAgainstTheComputerIsOnTheServersBoard) {
    // The bot wins most Easy games; a few seeds make a loss in a row unlikely.
    std::string score;
    for (int seed = 1; seed <= 5 && score.empty(); ++seed) {
        Child& game = Salvo("erin", {"--headless", "--autoplay", "--games", "1", "--difficulty",
                                     "1", "--seed", std::to_string(seed)});
        ASSERT_EQ(game.Wait(120s), 0) << game.Output();
        const std::string log = game.Output();
        const std::string won = "Autoplay game 1: won, score ";
        if (const auto at = log.find(won); at != std::string::npos)
            score = log.substr(at + won.size(), log.find('\n', at) - at - won.size());
    }
    ASSERT_FALSE(score.empty()) << "no seed won";
    // The write is sent before the game ends; the board is read back by a new process.
    Child& scores = Salvo("erin", {"scores", "Easy", "--server", Server()});
    ASSERT_EQ(scores.Wait(60s), 0) << scores.Output();
    const std::string printed = scores.Output();
    EXPECT_NE(printed.find("erin"), std::string::npos) << printed;
    EXPECT_NE(printed.find(score), std::string::npos) << "score " << score << "\n" << printed;

    // Without a server the same user's local board knows nothing of it.
    SalvoRun local = RunSalvoBinary({"scores", "Easy", "--player", "erin"});
    EXPECT_EQ(local.out.find(score), std::string::npos) << local.out;
}

TEST_F(OnlineBotTest, TheServerGoingAwayMidMatchLosesTheConnection) {
    Child& frank = Bot("frank", {"--pin", "42"});
    Child& grace = Bot("grace", {"--pin", "42"});
    // The battle is on once a shot has been fired on either side.
    ASSERT_TRUE(frank.WaitForLog("in a room", 30s)) << frank.Output();
    ASSERT_TRUE(grace.WaitForLog("in a room", 30s)) << grace.Output();
    std::this_thread::sleep_for(8s);
    server_->Signal(SIGKILL);
    for (Child* bot : {&frank, &grace}) {
        EXPECT_EQ(bot->Wait(60s), 1) << bot->Output();
        EXPECT_TRUE(bot->Logged("Online match 1: connection lost: Disconnected from multiplayer"))
            << bot->Output();
    }
}

// A watcher process follows a bot match through the server from its start to its end; both
// players keep the match as their own replays, and the server as its record, all with the shots
// the watcher saw.
TEST_F(OnlineBotTest, ASpectatorWatchesABotMatchFromItsStartToItsEnd) {
    UseServer({"--workers", "1", "--record-matches", (dir_ / "records").string()});
    Child& alice = Bot("alice", {"--pin", "1357"});
    ASSERT_TRUE(alice.WaitForLog("Created room with code 1357", 30s)) << alice.Output();
    Child& carol = Salvo("carol", {"--headless", "--verbose", "--realtime", "--time-scale",
                                   kTimeScale, "--spectate", "1357"});
    ASSERT_TRUE(carol.WaitForLog("MatchWatcher: watching room 1357", 30s)) << carol.Output();
    Child& bob = Bot("bob", {"--pin", "1357"});
    ExpectOneWinAndOneLoss(alice, bob);
    ASSERT_EQ(carol.Wait(kMatchPatience), 0) << carol.Output();
    const std::string winner = alice.Logged("Online match 1: won") ? "alice" : "bob";
    EXPECT_TRUE(carol.Logged("MatchWatcher: the match is over; " + winner + " won"))
        << carol.Output();
    const std::string out = carol.Output();
    const std::string said = "Watched the match in room 1357: ";
    const auto at = out.find(said);
    ASSERT_NE(at, std::string::npos) << out;
    const int watched = std::stoi(out.substr(at + said.size()));

    std::map<fs::path, fs::path> files;
    const auto onlyReplay = [&files](const fs::path& folder) -> std::optional<store::Replay> {
        const std::vector<store::ReplayShelf::Entry> kept = store::ReplayShelf(folder, {}).List("");
        if (kept.size() != 1 || !kept[0].replay) return std::nullopt;
        files[folder] = kept[0].file;
        return kept[0].replay;
    };
    const auto record = onlyReplay(dir_ / "records");
    ASSERT_TRUE(record) << "the server's record";
    EXPECT_EQ(static_cast<int>(record->shots.size()), watched);
    EXPECT_EQ(record->result, record->playerName == winner ? "won" : "lost");
    for (const std::string player : {"alice", "bob"}) {
        const auto own = onlyReplay(dir_ / player / "data" / "salvo" / "replays");
        ASSERT_TRUE(own) << player << "'s replay";
        EXPECT_EQ(own->kind, "online");
        EXPECT_EQ(static_cast<int>(own->shots.size()), watched) << player;
        EXPECT_EQ(own->result, player == winner ? "won" : "lost") << player;
        EXPECT_EQ(own->opponentName, player == "alice" ? "bob" : "alice");
        EXPECT_EQ(own->opponentFleet.size(), own->playerFleet.size()) << "the peer's fleet came";
        // Played back through the game's own battle, the match ends as it did.
        const SalvoRun replayed = RunSalvoBinary(
            {"replay", files[dir_ / player / "data" / "salvo" / "replays"].string(), "--headless"});
        EXPECT_EQ(replayed.exitCode, 0) << player << ": " << replayed.out << replayed.err;
        EXPECT_NE(replayed.out.find(std::string(player == winner ? "won" : "lost") + ", score " +
                                    std::to_string(own->score)),
                  std::string::npos)
            << replayed.out;
    }
}

// In the lobby, a match under way is listed to be watched: the pointer on its Watch entry shows
// the match from a watcher's seat, its shots landing and, only at its end, the fleets.
TEST_F(OnlineBotTest, TheLobbysWatchEntryShowsAMatchUnderWay) {
    UseServer({"--workers", "1"});
    Child& carol = Bot("carol", {"--open"});
    ASSERT_TRUE(carol.WaitForLog("Created room with name carol", 30s)) << carol.Output();
    Child& dave = Bot("dave", {"--open"});
    ASSERT_TRUE(dave.WaitForLog("in a room", 30s)) << dave.Output();

    OnlinePlayer erin("erin", server_->Port(), 3000);
    MatchClock clock(8.0);
    erin.Step();
    erin.Run([&] {
        erin.Screens().ShowMultiplayer();
        MultiplayerLauncher::Instance->Connect();
    });
    SceneObject* entry = nullptr;
    ASSERT_TRUE(clock.StepUntil(
        {&erin},
        [&] {
            for (Transform* child : erin.scene.FindByName("RoomListParent")->transform().Children())
                if (auto* room = child->Object().GetComponent<MultiplayerRoomListObject>();
                    room && !child->Object().IsDestroyed() && room->watch)
                    entry = &child->Object();
            return entry != nullptr;
        },
        40.0));
    EXPECT_EQ(
        entry->GetComponent<MultiplayerRoomListObject>()->shownName->text.rfind("Watch: carol", 0),
        0u);
    erin.Run([&] {
        erin.scene.Pointer().AimAt(*entry);
        erin.scene.Pointer().Click();
    });
    MatchWatcher* watcher = nullptr;
    erin.Run([&] { watcher = MatchWatcher::Instance; });
    ASSERT_TRUE(clock.StepUntil(
        {&erin}, [&] { return watcher->ShotsShown() > 0; }, 120.0));
    const auto hiddenParts = [&] {
        int parts = 0;
        for (auto* squares : {&erin.Board().playerSquares, &erin.Board().enemnySquares})
            for (const auto& record : *squares)
                if (record.BoardSquare->hasPart &&
                    record.BoardSquare->currentStatus == kSquareUntouched)
                    ++parts;
        return parts;
    };
    EXPECT_EQ(hiddenParts(), 0) << "no fleet is known before the end";
    const std::string status =
        FindSceneObject(erin.scene, "WatchStatusText")->GetComponent<TextMesh>()->text;
    EXPECT_EQ(status.rfind("Spectating\ncarol against dave", 0), 0u) << status;
    EXPECT_TRUE(FindSceneObject(erin.scene, "WatchPanel")->activeInHierarchy());
    ASSERT_TRUE(clock.StepUntil(
        {&erin}, [&] { return watcher->MatchOver(); }, 300.0));
    clock.Step({&erin}, 4.0);
    EXPECT_GT(hiddenParts(), 0) << "the winner's fleet shows at the end";
    ExpectOneWinAndOneLoss(carol, dave);
    const std::string winner = carol.Logged("Online match 1: won") ? "carol" : "dave";
    const std::string end =
        FindSceneObject(erin.scene, "WatchStatusText")->GetComponent<TextMesh>()->text;
    EXPECT_NE(end.find(winner + " won the match"), std::string::npos) << end;
    // Back to the menu leaves the room.
    ASSERT_TRUE(erin.PressConfirmed(SceneNames::kBackButton));
    clock.Step({&erin}, 0.5);
    EXPECT_FALSE(watcher->Watching());
    EXPECT_FALSE(FindSceneObject(erin.scene, "WatchPanel")->activeInHierarchy());
}

}  // namespace
}  // namespace salvo::testing
