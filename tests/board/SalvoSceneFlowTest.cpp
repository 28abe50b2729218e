// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <algorithm>

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "platform/net/OfflineNetworkService.h"
#include "platform/services/LocalPlatformServices.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "scene/SalvoScene.h"
#include "support/SceneSteps.h"

namespace salvo::testing {
namespace {

// The whole scene, driven the way a player does: point, pull the trigger.
class SalvoSceneFlowTest : public ::testing::Test, protected SceneSteps {
protected:
    // SceneSteps is a base class, so it is constructed before the member scene. It can be handed a
    // reference here, but scene must not be used until the constructor body runs.
    SalvoSceneFlowTest() : SceneSteps(scene) {
        SetLogToStderr(false);
        // The seams are set before the scene is built and stepped, so the components find the
        // headless runtime and the local services from their first frame on.
        scene.seams.vr = &vr;
        scene.seams.services = &services;
        scene.seams.network = &network;
        SceneOptions options;
        options.ambient = false;
        BuildSalvoScene(scene, options);
        StepFrames(3);
        board = scene.FindWithTag("BoardController")->GetComponent<BoardController>();
    }

    // Runs while vr, services and network still exist, because members go only after this body.
    // The closing step lets the destruction requested in the loop take effect while the seams
    // still point at live objects.
    ~SalvoSceneFlowTest() override {
        for (SceneObject* object : scene.Objects()) scene.Destroy(object);
        scene.Step(kFrame);
    }

    void Press(SceneObject& object) {
        scene.Pointer().AimAt(object);
        scene.Pointer().Click();
        StepFrames(2);
    }

    // A failed ASSERT returns from this helper only, so the calling test carries on with its next
    // line.
    void PressNamed(const char* name) {
        SceneObject* object = FindSceneObject(scene, name);
        ASSERT_NE(object, nullptr) << name;
        Press(*object);
    }

    void PressSquare(int col, int row) {
        auto* record = BoardController::FindSquare(board->placementSquares, col, row);
        ASSERT_NE(record, nullptr);
        Press(*record->GO);
    }

    // Counts squares, not ships: a full fleet is 5 + 4 + 3 + 3 + 2 = 17.
    static int CountParts(const std::vector<BoardController::BoardSquareList>& squares) {
        int parts = 0;
        for (const auto& record : squares) parts += record.BoardSquare->hasPart ? 1 : 0;
        return parts;
    }

    // Declared before services and network, which are constructed from it, and so destroyed after
    // them.
    Scene scene;
    HeadlessVrRuntime vr;
    LocalPlatformServices services{scene, "tester"};
    OfflineNetworkService network{scene};
    BoardController* board = nullptr;
};

TEST_F(SalvoSceneFlowTest, MenuGamePlacedByPointerStartsTheBattle) {
    PressNamed(DifficultyButtonName(2));
    EXPECT_EQ(GlobalController::Instance->difficulty, 2);
    EXPECT_FALSE(GlobalController::Instance->isMultiplayer);
    ASSERT_EQ(board->placementSquares.size(), 100u);
    // The enemy fleet is already complete here, before the player has placed a single ship.
    EXPECT_EQ(CountParts(board->enemnySquares), 17);
    EXPECT_TRUE(board->shipPlacementScreen->activeInHierarchy());

    PressNamed(SceneNames::kRotateButton);
    EXPECT_EQ(board->shipRotation, 2);
    PressSquare(1, 3);  // Transport along column 1, rows 1 to 5
    EXPECT_EQ(board->currentShipInitial, "B");
    // Turned again, the remaining ships lie across the columns, so presses two rows apart cannot
    // overlap. They add 4 + 3 + 3 + 2 = 12 parts to the Transport's 5.
    PressNamed(SceneNames::kRotateButton);
    for (int row : {1, 3, 5, 7}) PressSquare(5, row);
    EXPECT_EQ(CountParts(board->placementSquares), 17);
    EXPECT_TRUE(board->readyButton->activeSelf());

    PressNamed(SceneNames::kReadyButton);
    EXPECT_FALSE(board->shipPlacementScreen->activeSelf());
    ASSERT_EQ(board->playerSquares.size(), 100u);
    EXPECT_EQ(CountParts(board->playerSquares), 17);
    EXPECT_EQ(BoardController::FindSquare(board->playerSquares, 1, 1)->BoardSquare->shipPart, "T1");
    // On two bools != means exactly one is true; the test accepts either side as the one that
    // starts.
    EXPECT_TRUE(board->playerScreen->activeSelf() != board->enemyScreen->activeSelf())
        << "one side fires first";
}

TEST_F(SalvoSceneFlowTest, SecondMenuGameStartsOverWithFreshGrids) {
    PressNamed(DifficultyButtonName(1));
    // Kept only to compare addresses. The new game destroys this object, so it must not be
    // dereferenced after StartNewGame.
    SceneObject* firstSquare = board->placementSquares.front().GO;
    GlobalController::Instance->StartNewGame(1);
    StepFrames(1);
    ASSERT_EQ(board->placementSquares.size(), 100u);
    EXPECT_NE(board->placementSquares.front().GO, firstSquare);
    // Held in a variable so that begin and end belong to the same list.
    const auto objects = scene.Objects();
    EXPECT_EQ(std::find(objects.begin(), objects.end(), firstSquare), objects.end())
        << "the old squares are gone";
}

}  // namespace
}  // namespace salvo::testing
