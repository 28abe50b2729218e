// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Every way an online session can end, in every phase of a match, against a real salvo-server
// process on loopback: what the player then sees, every button still on screen pressed once, and
// a fresh online game played afterwards in the same process.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/OnlinePlayer.h"
#include "platform/engine/Log.h"
#include "support/ChildProcess.h"

namespace salvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Short enough that a silent peer or server is noticed within a test, long enough that a busy
// machine's pauses are not taken for one.
constexpr std::uint32_t kTimeoutMs = 3000;

enum class Phase {
    WaitingInTheRoom,    // the room is created, the peer is still in the lobby
    Placement,           // both in the room, neither fleet confirmed
    ReadyBeforeThePeer,  // our fleet confirmed, the peer still placing
    OurTurn,
    TheirTurn,
    MissileInFlight,  // our shot is on its way
    Won,
    Lost,
    RematchPending,  // we asked for a rematch, the peer is still on its result screen
};

enum class Ending {
    PeerBackButton,
    PeerSurrender,
    PeerProcessKilled,
    ServerStopped,   // SIGTERM: the server says goodbye
    ServerKilled,    // kill -9: the server goes silent
    ServerDropsUs,   // the server's rate limit disconnects this client
    NetworkTimeout,  // the server stops answering (SIGSTOP)
};

// What the player sees once the session has ended.
enum class Seen { Unchanged, PeerLeft, Won, LostConnection };

Seen Expected(Phase phase, Ending ending) {
    switch (ending) {
        case Ending::PeerBackButton:
        case Ending::PeerProcessKilled:
            // A peer who never joined the room leaves nothing behind.
            return phase == Phase::WaitingInTheRoom ? Seen::Unchanged : Seen::PeerLeft;
        case Ending::PeerSurrender:
            // The surrender button is on the peer's screen only during the battle.
            return phase == Phase::OurTurn || phase == Phase::TheirTurn ||
                           phase == Phase::MissileInFlight
                       ? Seen::Won
                       : Seen::Unchanged;
        default:
            return Seen::LostConnection;
    }
}

const char* Name(Phase phase) {
    constexpr const char* names[] = {"WaitingInTheRoom",
                                     "Placement",
                                     "ReadyBeforeThePeer",
                                     "OurTurn",
                                     "TheirTurn",
                                     "MissileInFlight",
                                     "Won",
                                     "Lost",
                                     "RematchPending"};
    return names[static_cast<int>(phase)];
}

const char* Name(Ending ending) {
    constexpr const char* names[] = {"PeerBackButton", "PeerSurrender", "PeerProcessKilled",
                                     "ServerStopped",  "ServerKilled",  "ServerDropsUs",
                                     "NetworkTimeout"};
    return names[static_cast<int>(ending)];
}

struct Case {
    Phase phase;
    Ending ending;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << Name(c.phase) << " × " << Name(c.ending); }

class SessionEndsTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        SetLogToStderr(false);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::temp_directory_path() /
               ("salvo-session-ends-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        server_ = std::make_unique<SalvoServerProcess>(
            dir_, std::vector<std::string>{"--peer-timeout-ms", std::to_string(kTimeoutMs)});
        ASSERT_TRUE(server_->Start()) << server_->Log();
        alice = std::make_unique<OnlinePlayer>("alice", server_->Port(), kTimeoutMs);
        bob = std::make_unique<OnlinePlayer>("bob", server_->Port(), kTimeoutMs);
    }

    void TearDown() override {
        bob.reset();
        alice.reset();
        server_.reset();
        fs::remove_all(dir_);
        SetLogToStderr(true);
    }

    std::vector<OnlinePlayer*> Running() {
        std::vector<OnlinePlayer*> players{alice.get()};
        if (bob && !bobFrozen_) players.push_back(bob.get());
        return players;
    }
    bool StepUntil(const std::function<bool()>& done, double gameSeconds) {
        return clock_.StepUntil(Running(), done, gameSeconds);
    }
    // Lets what is under way arrive, and sees that nothing else does.
    void StepSeconds(double gameSeconds) {
        StepUntil([] { return false; }, gameSeconds);
    }

    // Both players connect; `host` creates the private room `pin`, and `guest`, when asked to,
    // joins it.
    void Connect(OnlinePlayer& player) {
        player.Run([] { MultiplayerLauncher::Instance->Connect(); });
    }
    void CreateRoom(OnlinePlayer& host, const std::string& pin) {
        ASSERT_TRUE(StepUntil([&] { return host.network.IsConnected(); }, 20.0));
        host.Run([&] {
            host.Manager().newGamePinCode->text = pin;
            MultiplayerLauncher::Instance->CreateRoom();
        });
        ASSERT_TRUE(StepUntil([&] { return host.network.InRoom(); }, 20.0));
    }
    void JoinRoom(OnlinePlayer& host, OnlinePlayer& guest, const std::string& pin) {
        ASSERT_TRUE(StepUntil([&] { return guest.network.IsConnected(); }, 20.0));
        guest.Run([&] {
            guest.Manager().passwordPin->text = pin;
            MultiplayerLauncher::Instance->ConnectToPasswordGame();
        });
        ASSERT_TRUE(StepUntil(
            [&] {
                return guest.network.InRoom() && host.Manager().enemyCubeManager &&
                       guest.Manager().enemyCubeManager;
            },
            20.0));
    }
    void ConfirmFleet(OnlinePlayer& player) {
        player.Run([&] {
            player.Board().BuildPlayerBoard();
            player.Board().ReadyToPlay();
        });
    }
    void StartBattle(OnlinePlayer& a, OnlinePlayer& b) {
        ConfirmFleet(a);
        ConfirmFleet(b);
        ASSERT_TRUE(
            StepUntil([&] { return a.Manager().gameStarted && b.Manager().gameStarted; }, 20.0));
    }
    // Waits until `shooter` may fire; the other side first misses once if it holds the turn.
    void GiveTurnTo(OnlinePlayer& shooter, OnlinePlayer& other) {
        ASSERT_TRUE(StepUntil(
            [&] {
                return !shooter.OpenEnemySquares().empty() || !other.OpenEnemySquares().empty();
            },
            10.0));
        if (shooter.OpenEnemySquares().empty()) {
            ASSERT_TRUE(other.Fire(false));
        }
        ASSERT_TRUE(StepUntil([&] { return !shooter.OpenEnemySquares().empty(); }, 15.0));
    }

    void ReachPhase(Phase phase) {
        Connect(*alice);
        Connect(*bob);
        CreateRoom(*alice, "1234");
        if (phase == Phase::WaitingInTheRoom) {
            ASSERT_TRUE(StepUntil([&] { return bob->network.IsConnected(); }, 20.0));
            return;
        }
        JoinRoom(*alice, *bob, "1234");
        if (phase == Phase::Placement) return;
        if (phase == Phase::ReadyBeforeThePeer) {
            ConfirmFleet(*alice);
            StepSeconds(0.5);
            return;
        }
        StartBattle(*alice, *bob);
        switch (phase) {
            case Phase::OurTurn:
                GiveTurnTo(*alice, *bob);
                return;
            case Phase::TheirTurn:
                GiveTurnTo(*bob, *alice);
                return;
            case Phase::MissileInFlight:
                GiveTurnTo(*alice, *bob);
                ASSERT_TRUE(alice->Fire(true));
                // Not a wait: the missile must still be on its way when the session ends.
                clock_.Step(Running(), 0.2);
                return;
            case Phase::Won:
            case Phase::RematchPending:
                ASSERT_TRUE(bob->PressConfirmed(SceneNames::kSurrenderButton));
                ASSERT_TRUE(
                    StepUntil([&] { return alice->Screens().multiplayerWon->activeSelf(); }, 10.0));
                // The surrender's 2 s signal has ended before anything else happens.
                StepSeconds(2.5);
                if (phase == Phase::RematchPending) {
                    ASSERT_TRUE(
                        alice->Press(alice->Screens().multiplayerWon->name + "RematchButton"));
                    StepSeconds(0.5);
                    ASSERT_TRUE(alice->Board().shipPlacementScreen->activeSelf());
                }
                return;
            case Phase::Lost:
                ASSERT_TRUE(alice->PressConfirmed(SceneNames::kSurrenderButton));
                ASSERT_TRUE(
                    StepUntil([&] { return bob->Screens().multiplayerWon->activeSelf(); }, 10.0));
                StepSeconds(2.5);
                return;
            default:
                return;
        }
    }

    void End(Ending ending) {
        switch (ending) {
            case Ending::PeerBackButton:
                bob->PressControllerBack();
                ASSERT_TRUE(bob->Press("PanelBackButton"));
                return;
            case Ending::PeerSurrender:
                ASSERT_TRUE(bob->PressConfirmed(SceneNames::kSurrenderButton));
                return;
            case Ending::PeerProcessKilled:
                // A killed process neither says goodbye nor answers: its scene stops here.
                bobFrozen_ = true;
                return;
            case Ending::ServerStopped:
                server_->Signal(SIGTERM);
                return;
            case Ending::ServerKilled:
                server_->Signal(SIGKILL);
                return;
            case Ending::ServerDropsUs:
                // Far more messages than the server's per-session rate allows.
                alice->Run([&] {
                    for (int i = 0; i < 1000; ++i) alice->network.JoinLobby();
                });
                return;
            case Ending::NetworkTimeout:
                server_->Signal(SIGSTOP);
                return;
        }
    }

    std::vector<SceneObject*> VisibleScreens(OnlinePlayer& player) {
        ScreenController& s = player.Screens();
        std::vector<SceneObject*> shown;
        for (SceneObject* screen :
             {s.menu, s.main, s.multiplayer, s.multiplayerCreateGame, s.placement, s.player,
              s.enemy, s.multiplayerWon, s.multiplayerLost, s.noConnection, s.lostConnection,
              s.backButtonPressed})
            if (screen && screen->activeSelf()) shown.push_back(screen);
        return shown;
    }

    bool Sees(Seen seen) {
        ScreenController& s = alice->Screens();
        switch (seen) {
            case Seen::Unchanged:
                return VisibleScreens(*alice) == screensBefore_ && alice->network.InRoom();
            case Seen::PeerLeft:
                return s.main->activeSelf() && alice->Feedback() == "bob has left the game" &&
                       !alice->network.InRoom();
            case Seen::Won:
                return s.multiplayerWon->activeSelf() &&
                       alice->Feedback() == "Enemy has surrendered";
            case Seen::LostConnection:
                return s.lostConnection->activeSelf() &&
                       alice->Feedback() == "Disconnected from multiplayer" &&
                       !alice->Buttons().surrender->activeSelf() &&
                       !alice->Buttons().leaveGame->activeSelf();
        }
        return false;
    }

    // Every square of both grids, by object, with what it shows.
    static std::map<unsigned long long, int> Squares(OnlinePlayer& player) {
        std::map<unsigned long long, int> squares;
        for (const auto* grid : {&player.Board().enemnySquares, &player.Board().playerSquares})
            for (const auto& record : *grid)
                if (record.GO && record.BoardSquare)
                    squares[record.GO->Id()] = record.BoardSquare->currentStatus;
        return squares;
    }
    // Lets a missile still in flight land, and sees that it changed nothing on either side.
    void ExpectNoSquareChanges() {
        const auto aliceBefore = Squares(*alice);
        const auto bobBefore = bob && !bobFrozen_ ? Squares(*bob) : decltype(aliceBefore){};
        StepSeconds(3.0);
        EXPECT_EQ(Squares(*alice), aliceBefore) << "a square changed after alice's result";
        if (bob && !bobFrozen_) {
            EXPECT_EQ(Squares(*bob), bobBefore) << "a square changed after bob's result";
        }
    }

    // The server is back (restarted when it was stopped or killed) and the peer is a new player.
    void RestoreServerAndPeer(Ending ending) {
        bob.reset();
        bobFrozen_ = false;
        if (ending == Ending::ServerStopped || ending == Ending::ServerKilled ||
            ending == Ending::NetworkTimeout) {
            server_->Kill();
            ASSERT_TRUE(server_->Start()) << server_->Log();
        }
        bob = std::make_unique<OnlinePlayer>("carol", server_->Port(), kTimeoutMs);
    }

    std::unique_ptr<OnlinePlayer> alice;
    std::unique_ptr<OnlinePlayer> bob;
    std::vector<SceneObject*> screensBefore_;

private:
    fs::path dir_;
    std::unique_ptr<SalvoServerProcess> server_;
    MatchClock clock_;
    bool bobFrozen_ = false;
};

TEST_P(SessionEndsTest, ThePlayerSeesWhereTheyStandAndCanPlayAgain) {
    const Case c = GetParam();
    const Seen seen = Expected(c.phase, c.ending);
    ReachPhase(c.phase);
    if (HasFatalFailure()) return;
    screensBefore_ = VisibleScreens(*alice);

    End(c.ending);
    if (HasFatalFailure()) return;
    // Time-outs take their 3 s of wall time, everything else arrives within a second. A screen
    // that must stay is watched for a time-out and a second more of wall time; one that must
    // change has a budget that leaves room for a machine with two busy cores.
    if (seen == Seen::Unchanged) {
        StepSeconds(MatchClock::kPatientSpeedUp * (kTimeoutMs / 1000.0 + 1.0));
        ASSERT_TRUE(Sees(seen)) << "feedback: \"" << alice->Feedback() << "\"";
    } else {
        ASSERT_TRUE(StepUntil([&] { return Sees(seen); }, 120.0))
            << "feedback: \"" << alice->Feedback() << "\"";
    }

    // A missile still on its way lands on nothing once a result shows; it opens no grid and
    // sends no shot after the end.
    if (seen == Seen::Won) {
        ExpectNoSquareChanges();
    } else {
        StepSeconds(3.0);
    }
    if (seen != Seen::Unchanged) {
        EXPECT_TRUE(alice->OpenEnemySquares().empty());
        if (MultiplayerCubeManager* cube = alice->LocalCube()) {
            EXPECT_EQ(cube->gameObject().transform().GetPosition(), glm::vec3(0.0f));
        }
    }
    EXPECT_TRUE(Sees(seen)) << "the screen did not stay";

    // Every button on screen, pressed once.
    std::vector<std::string> buttons = alice->VisibleButtons();
    EXPECT_FALSE(buttons.empty());
    for (const std::string& button : buttons) {
        SCOPED_TRACE(button);
        alice->Press(button);
        StepSeconds(0.5);
    }

    // A fresh online game: back to the menu, a new room, a new peer, a battle and one shot.
    RestoreServerAndPeer(c.ending);
    if (HasFatalFailure()) return;
    alice->PressControllerBack();
    alice->Press("PanelBackButton");
    StepSeconds(0.5);
    ASSERT_TRUE(StepUntil([&] { return !alice->network.IsConnected(); }, 10.0));
    Connect(*alice);
    Connect(*bob);
    CreateRoom(*alice, "2468");
    JoinRoom(*alice, *bob, "2468");
    StartBattle(*alice, *bob);
    if (HasFatalFailure()) return;
    OnlinePlayer& shooter = alice->OpenEnemySquares().empty() ? *bob : *alice;
    OnlinePlayer& target = &shooter == alice.get() ? *bob : *alice;
    ASSERT_TRUE(StepUntil([&] { return !shooter.OpenEnemySquares().empty(); }, 10.0));
    ASSERT_TRUE(shooter.Fire(true));
    EXPECT_TRUE(StepUntil(
        [&] {
            for (const auto& record : target.Board().playerSquares)
                if (record.BoardSquare->currentStatus == 1) return true;
            return false;
        },
        10.0))
        << "the shot of the fresh game never landed on the other side";
}

// The player who surrenders with a missile of their own on its way sees it land on nothing, and
// so does the winner, whose grid it was fired at.
// The table's fixture for a case outside the table.
class SurrenderTest : public SessionEndsTest {};

TEST_F(SurrenderTest, TheSurrenderersOwnMissileLandsOnNothing) {
    ReachPhase(Phase::MissileInFlight);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(alice->PressConfirmed(SceneNames::kSurrenderButton));
    ASSERT_TRUE(StepUntil(
        [&] {
            return alice->Screens().multiplayerLost->activeSelf() &&
                   bob->Screens().multiplayerWon->activeSelf();
        },
        20.0));
    ExpectNoSquareChanges();
}

// It says the server was never reached, not that a connection dropped.
TEST(SessionEndsTest, AServerThatNeverAnswersEndsOnTheLostConnectionScreen) {
    SetLogToStderr(false);
    OnlinePlayer player("alice", FreeUdpPort(), kTimeoutMs);
    player.Run([] { MultiplayerLauncher::Instance->Connect(); });
    EXPECT_EQ(player.Feedback(), "Connecting...");
    MatchClock clock;
    EXPECT_TRUE(clock.StepUntil(
        {&player}, [&] { return player.Screens().lostConnection->activeSelf(); }, 40.0));
    EXPECT_EQ(player.Feedback(), "Could not reach the game server");
    const SceneObject* line = FindSceneObject(player.scene, "LostConnectionScreenText");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetComponent<TextMesh>()->text, "Could not reach the game server");
    SetLogToStderr(true);
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (int p = 0; p <= static_cast<int>(Phase::RematchPending); ++p)
        for (int e = 0; e <= static_cast<int>(Ending::NetworkTimeout); ++e)
            cases.push_back({static_cast<Phase>(p), static_cast<Ending>(e)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPhaseAndEnding, SessionEndsTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(Name(info.param.phase)) + "_" +
                                    Name(info.param.ending);
                         });

}  // namespace
}  // namespace salvo::testing
