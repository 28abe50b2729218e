// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <string>
#include <vector>

#include "BattleFixture.h"
#include "platform/net/OfflineNetworkService.h"
#include "platform/services/LocalPlatformServices.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "scene/SalvoScene.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Checks the statistics that computer self-play gathers and logs, first from hand-made records and
// then from real games. The first fixture stores finished games in global and calls ComputerWins
// directly, so the figures are known in advance. The second builds a whole scene, starts a run
// through StartTestGame and steps frames until the report appears in the captured log. The report
// is then compared with the records and counters kept in GlobalController.
class PlayControllerStatisticsTest : public BattleFixture {
protected:
    PlayControllerStatisticsTest() {
        PlaceFleet(board->playerSquares);
        global->testmode = true;
    }
};

TEST_F(PlayControllerStatisticsTest, ReportsQuickestSlowestAndTruncatedAverage) {
    for (int moves : {40, 41, 44}) global->AddTestGame(1, moves);
    // The counter matches the three stored records, so the next finished game triggers the report.
    // That last game adds no record: the average is (40 + 41 + 44) / 3 = 125 / 3, logged as 41
    // because the fraction is dropped.
    global->gameCount = 3;
    global->targetTests = 3;
    play->ComputerWins();
    const std::vector<std::string> expected = {"Number of games: 3", "Quickest Game:40",
                                               "Slowest Game:44", "Average Moves:41"};
    std::vector<std::string> reported;
    for (const std::string& line : log.Lines())
        if (line.rfind("Number", 0) == 0 || line.rfind("Quickest", 0) == 0 ||
            line.rfind("Slowest", 0) == 0 || line.rfind("Average", 0) == 0)
            reported.push_back(line);
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(global->gameCount, 4);
    EXPECT_FALSE(board->missileScreen->activeSelf());
}

TEST_F(PlayControllerStatisticsTest, TargetBelowOneReportsNoGamesWithoutFailing) {
    // With no records there is no minimum, maximum or divisor, so the report has to leave those
    // figures out. The 30 moves of the finished game must not become a record either.
    global->targetTests = 0;
    global->moveCount = 30;
    play->ComputerWins();
    EXPECT_TRUE(log.Contains("Number of games: 0"));
    EXPECT_FALSE(log.ContainsPrefix("Quickest Game:"));
    EXPECT_TRUE(global->testResultsList.empty());
}

TEST_F(PlayControllerStatisticsTest, NextRunAfterAReportStartsFromFreshCounters) {
    global->AddTestGame(1, 50);
    global->gameCount = 1;
    global->targetTests = 1;
    global->moveCount = 45;
    play->vsComputer = false;
    play->ComputerWins();
    ASSERT_TRUE(log.Contains("Number of games: 1"));
    EXPECT_EQ(global->testResultsList.size(), 1u) << "the figures stay readable after the run";

    play->EnemyTurn();  // the first turn of a run started again from the menu
    // The old figures are dropped by this first turn, not by the report itself. moveCount is 1 and
    // not 46, so the 45 moves left over are cleared before the turn counts itself.
    EXPECT_EQ(global->gameCount, 0);
    EXPECT_TRUE(global->testResultsList.empty());
    EXPECT_EQ(global->moveCount, 1);
}

// Self-play through the whole scene.
class SelfPlayRunTest : public ::testing::Test {
protected:
    SelfPlayRunTest() {
        SetLogToStderr(false);
        Random::Seed(1234);
        scene.seams.vr = &vr;
        scene.seams.services = &services;
        scene.seams.network = &network;
        SceneOptions options;
        options.ambient = false;
        BuildSalvoScene(scene, options);
        scene.Step(kFrame);
        global = GlobalController::Instance;
    }
    // The scene's components reach the seams while they are destroyed, so they go first.
    ~SelfPlayRunTest() {
        for (SceneObject* object : scene.Objects()) scene.Destroy(object);
        scene.Step(kFrame);
    }

    // Starts a run from the menu's side and steps until it reports.
    void RunSelfPlay(int targetTests) {
        global->targetTests = targetTests;
        log.Clear();
        global->StartTestGame(1);
        // The average is the last line of the report, so its arrival means the other three are
        // there. Without the cleared log, an older average would end the loop at once. The frame
        // limit turns a stuck run into a failed assertion instead of a hang.
        for (int frame = 0; frame < 60000 && !log.ContainsPrefix("Average Moves:"); ++frame)
            scene.Step(kFrame);
    }

    std::vector<std::string> Statistics() const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
            for (const char* label :
                 {"Number of games: ", "Quickest Game:", "Slowest Game:", "Average Moves:"})
                if (line.rfind(label, 0) == 0) lines.push_back(line);
        return lines;
    }

    // scene is declared before services and network because both are constructed from it. Members
    // are destroyed in reverse, so the three seams are gone before scene is, which is why the
    // destructor body has to empty it.
    Scene scene;
    HeadlessVrRuntime vr;
    LocalPlatformServices services{scene, "tester"};
    OfflineNetworkService network{scene};
    LogCapture log;
    GlobalController* global = nullptr;
};

TEST_F(SelfPlayRunTest, TargetOfOnePlaysTwoGamesAndReportsTheFirst) {
    ASSERT_NE(global, nullptr);
    RunSelfPlay(1);
    ASSERT_EQ(global->testResultsList.size(), 1u);
    const int moves = global->testResultsList[0].moves;
    // The fleet has 5 + 4 + 3 + 3 + 2 = 17 parts, the fewest shots that can sink it, and the grid
    // has 100 squares, the most a game needs when no square is fired at twice.
    EXPECT_GE(moves, 17);
    EXPECT_LE(moves, 100);
    EXPECT_EQ(global->gameCount, 2);
    const std::string m = std::to_string(moves);
    EXPECT_EQ(Statistics(), (std::vector<std::string>{"Number of games: 1", "Quickest Game:" + m,
                                                      "Slowest Game:" + m, "Average Moves:" + m}));
}

TEST_F(SelfPlayRunTest, SeededRunReportsItsRecords) {
    ASSERT_NE(global, nullptr);
    RunSelfPlay(5);
    const auto& results = global->testResultsList;
    ASSERT_EQ(results.size(), 5u);
    int quickest = 100, slowest = 0, total = 0;
    for (const auto& result : results) {
        EXPECT_GE(result.moves, 17);
        EXPECT_LE(result.moves, 100);
        EXPECT_EQ(result.difficulty, 1);
        quickest = std::min(quickest, result.moves);
        slowest = std::max(slowest, result.moves);
        total += result.moves;
    }
    EXPECT_EQ(Statistics(), (std::vector<std::string>{
                                "Number of games: 5", "Quickest Game:" + std::to_string(quickest),
                                "Slowest Game:" + std::to_string(slowest),
                                "Average Moves:" + std::to_string(total / 5)}));
    EXPECT_FALSE(FindSceneObject(scene, SceneNames::kPlayerScreen)->activeSelf());
}

TEST_F(SelfPlayRunTest, FinalShotOfAReplacedGameAnnouncesNoSinking) {
    ASSERT_NE(global, nullptr);
    RunSelfPlay(1);
    // Game 1 is replaced inside its final shot: four sinkings announced. Game 2 ends the run and
    // keeps its board: five.
    int alarms = 0;
    for (const AudioPlay& play : global->sound->source->History())
        if (play.clip == global->sound->alarm) ++alarms;
    EXPECT_EQ(alarms, 4 + 5);
}

TEST_F(SelfPlayRunTest, SecondRunInOneLifetimeReportsOnlyItsOwnGames) {
    ASSERT_NE(global, nullptr);
    RunSelfPlay(2);
    ASSERT_EQ(Statistics().front(), "Number of games: 2");
    RunSelfPlay(1);
    EXPECT_EQ(Statistics().front(), "Number of games: 1");
    // One more than the target, as after a first run; a count carried over from the earlier run
    // would be higher.
    EXPECT_EQ(global->gameCount, 2);
}

}  // namespace
}  // namespace salvo
