// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// A watcher's seat in the whole scene, fed the server's watch events directly.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "multiplayer/FakeNetworkService.h"
#include "multiplayer/MatchWatcher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "presentation/GridWreck.h"
#include "rules/GameRules.h"
#include "scene/SalvoScene.h"
#include "support/SceneSteps.h"

namespace salvo::testing {
namespace {

class MatchWatcherTest : public ::testing::Test {
protected:
    MatchWatcherTest() {
        SetLogToStderr(false);
        scene.seams.vr = &vr;
        scene.seams.network = &network;
        SceneOptions options;
        options.ambient = false;
        BuildSalvoScene(scene, options);
        Run(3 * kFrame);
        scene.MakeCurrent();
        watcher = MatchWatcher::Instance;
        network.connected = true;
    }
    ~MatchWatcherTest() override {
        owned.reset();
        SetLogToStderr(true);
    }
    void Run(double seconds) {
        const double end = scene.Clock().time + seconds;
        while (scene.Clock().time < end - 1e-9) scene.Step(kFrame);
    }
    std::string Status() const {
        return FindSceneObject(scene, "WatchStatusText")->GetComponent<TextMesh>()->text;
    }
    std::string Title(const char* screen) const {
        return FindSceneObject(scene, (std::string(screen) + "Title").c_str())
            ->GetComponent<TextMesh>()
            ->text;
    }
    // Squares of a grid that show a ship part no shot has touched.
    int HiddenParts(const std::vector<BoardController::BoardSquareList>& squares) const {
        int parts = 0;
        for (const auto& record : squares)
            if (record.BoardSquare->hasPart &&
                record.BoardSquare->currentStatus == kSquareUntouched)
                ++parts;
        return parts;
    }

    std::unique_ptr<Scene> owned = std::make_unique<Scene>();
    Scene& scene = *owned;
    HeadlessVrRuntime vr;
    FakeNetworkService network{scene};
    MatchWatcher* watcher = nullptr;
    LogCapture log;
};

TEST_F(MatchWatcherTest,
       ShotsLandOnTheTargetsGridAndTheEndShowsBothFleetsEvenAfterThePlayersLeave) {
    network.Fire([](NetworkCallbacks& t) {
        t.OnWatchStarted("1234", {{1, "ann", true}, {2, "bo", false}});
        t.OnWatchersChanged(3);
    });
    Run(2 * kFrame);
    ASSERT_TRUE(watcher->Watching());
    EXPECT_EQ(Title(SceneNames::kPlayerScreen), "ann's fleet");
    EXPECT_EQ(Title(SceneNames::kEnemyScreen), "bo's fleet");
    EXPECT_EQ(Status(),
              "Spectating\nann against bo\nWaiting for the first shot\nann: 0 hits\nbo: 0 hits");
    // The players' own panels are not shown to a watcher; nor is the watchers' count.
    EXPECT_FALSE(FindSceneObject(scene, "FleetIndicatorPanel")->activeInHierarchy());
    EXPECT_EQ(FindSceneObject(scene, "WatchersText")->GetComponent<TextMesh>()->text, "");

    // Ann fires at bo's fleet: the missile flies, then the hit shows on bo's grid.
    network.Fire([](NetworkCallbacks& t) { t.OnWatchedShot({1, 3, 4, true, ""}); });
    Run(2 * kFrame);
    EXPECT_TRUE(FindSceneObject(scene, SceneNames::kEnemyScreen)->activeInHierarchy());
    EXPECT_EQ(watcher->ShotsShown(), 0) << "still in flight";
    EXPECT_NE(Status().find("ann fires"), std::string::npos) << Status();
    Run(2.5);
    BoardController& board = *GlobalController::Instance->boardController;
    EXPECT_EQ(BoardController::FindSquare(board.enemnySquares, 3, 4)->BoardSquare->currentStatus,
              kSquareHit);
    EXPECT_EQ(watcher->ShotsShown(), 1);
    EXPECT_NE(Status().find("ann's turn\nann: 1 hit\nbo: 0 hits"), std::string::npos) << Status();
    // A miss hands the turn over; Bo's shot lands on ann's fleet.
    network.Fire([](NetworkCallbacks& t) {
        t.OnWatchedShot({1, 5, 5, false, ""});
        t.OnWatchedShot({2, 1, 1, false, ""});
    });
    Run(2.5);
    EXPECT_EQ(BoardController::FindSquare(board.playerSquares, 1, 1)->BoardSquare->currentStatus,
              kSquareMissed);
    EXPECT_EQ(HiddenParts(board.playerSquares) + HiddenParts(board.enemnySquares), 0)
        << "no fleet is known before the end";

    // The end: both fleets show, and the players leaving and the room going keep the view.
    network.Fire([](NetworkCallbacks& t) {
        t.OnWatchedMatchOver(1, {{1, "T10102,T20202,"}, {2, "D10304,D20404,"}});
        t.OnPlayerLeftRoom({2, "bo", false});
        t.OnPlayerLeftRoom({1, "ann", true});
    });
    Run(2.5);
    EXPECT_TRUE(watcher->AllShown());
    EXPECT_TRUE(watcher->Watching());
    EXPECT_NE(Status().find("ann won the match"), std::string::npos) << Status();
    EXPECT_EQ(HiddenParts(board.playerSquares), 2);
    EXPECT_EQ(HiddenParts(board.enemnySquares), 1) << "D1 stands hit, D2 shows";
    EXPECT_TRUE(FindSceneObject(scene, "WatchPanel")->activeInHierarchy());
    EXPECT_FALSE(FindSceneObject(scene, SceneNames::kMenuScreen)->activeInHierarchy());
    // Ann's transport sinks on her grid, but no ship ever stood on a watcher's grid to leave a
    // wreck there.
    network.Fire([](NetworkCallbacks& t) {
        t.OnWatchedShot({2, 1, 2, true, ""});
        t.OnWatchedShot({2, 2, 2, true, "T"});
    });
    Run(5.0);
    EXPECT_EQ(HiddenParts(board.playerSquares), 0);
    for (GridWreck* wreck : scene.All<GridWreck>()) EXPECT_FALSE(wreck->wreck->activeSelf());
}

// A player sees how many watch; a refused watch says why on the multiplayer screen.
TEST_F(MatchWatcherTest, PlayersSeeTheWatchersAndARefusalIsShown) {
    network.Fire([](NetworkCallbacks& t) { t.OnWatchersChanged(2); });
    EXPECT_EQ(FindSceneObject(scene, "WatchersText")->GetComponent<TextMesh>()->text, "2 watching");
    network.Fire([](NetworkCallbacks& t) { t.OnWatchersChanged(0); });
    EXPECT_EQ(FindSceneObject(scene, "WatchersText")->GetComponent<TextMesh>()->text, "");

    watcher->Watch("9999");
    network.Fire([](NetworkCallbacks& t) { t.OnJoinRoomFailed(1, "no such room"); });
    EXPECT_EQ(watcher->Refusal(), "no such room");
    EXPECT_TRUE(log.Contains("MatchWatcher: cannot watch room 9999: no such room"));
    EXPECT_FALSE(watcher->Watching());
}

}  // namespace
}  // namespace salvo::testing
