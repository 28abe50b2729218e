// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/GameSession.h"
#include "app/Settings.h"
#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "control/TurnIndicator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "presentation/GridWreck.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "rules/GameRules.h"
#include "scene/SalvoScene.h"
#include "support/SessionFixture.h"

namespace salvo {
namespace {

class LostGameTest : public SessionFixture {
protected:
    LostGameTest() : SessionFixture(TestSettings(11, "loser")) {}
};

// A player who only ever misses, through the pointer on the real scene: the computer sinks the
// whole fleet, the lost screen comes up, and the computer's untouched ships are revealed.
TEST_F(LostGameTest, APlayerWhoAlwaysMissesLosesAndSeesTheEnemyFleet) {
    StepFrames(3);
    Press(SceneNames::kEasyButton);

    BoardController& board = *GlobalController::Instance->boardController;
    auto square = [](std::vector<BoardController::BoardSquareList>& list, int col, int row) {
        return list[(row - 1) * kGridSize + (col - 1)].GO;
    };
    // Along rows, pointed at the square the anchor table puts each ship on.
    const int pointed[5][2] = {{3, 1}, {3, 3}, {2, 5}, {2, 7}, {1, 9}};
    for (const auto& at : pointed) Press(*square(board.placementSquares, at[0], at[1]));
    ASSERT_EQ(board.currentShipInitial, "") << "all five ships placed";
    Press(*FindSceneObject(scene, SceneNames::kReadyButton));

    // In the battle one press of the back button only asks; unanswered, the question goes.
    SceneObject* back = FindSceneObject(scene, SceneNames::kBackButton);
    TextMesh* backLabel = FindSceneObject(scene, std::string(SceneNames::kBackButton) + "Label")
                              ->GetComponent<TextMesh>();
    Press(*back);
    EXPECT_TRUE(FindSceneObject(scene, SceneNames::kPlayerScreen)->activeInHierarchy() ||
                FindSceneObject(scene, SceneNames::kEnemyScreen)->activeInHierarchy());
    EXPECT_FALSE(FindSceneObject(scene, SceneNames::kMenuScreen)->activeInHierarchy());
    EXPECT_EQ(backLabel->text, "Again to leave");
    StepSeconds(3.5);
    EXPECT_EQ(backLabel->text, "Back to menu");

    SceneObject* lost = FindSceneObject(scene, SceneNames::kLostScreen);
    SceneObject* enemyScreen = FindSceneObject(scene, SceneNames::kEnemyScreen);
    int shots = 0;
    for (int frame = 0; frame < 72 * 3600 && !lost->activeInHierarchy(); ++frame) {
        if (enemyScreen->activeInHierarchy()) {
            for (auto& record : board.enemnySquares) {
                BoardSquare& target = *record.BoardSquare;
                auto* trigger = record.GO->GetComponent<PointerTrigger>();
                if (target.hasPart || target.currentStatus != kSquareUntouched || !trigger->enabled)
                    continue;
                Press(*record.GO);
                ++shots;
                break;
            }
        }
        scene.Step(kFrame);
    }
    ASSERT_TRUE(lost->activeInHierarchy()) << "after " << shots << " misses";
    EXPECT_TRUE(enemyScreen->activeInHierarchy()) << "the enemy grid stays up to show their fleet";
    // It shows them, it takes no shot: the game is over and it is nobody's turn.
    StepFrames(2);
    EXPECT_EQ(FindSceneObject(scene, "TurnIndicator")->GetComponent<TurnIndicator>()->text->text,
              "");
    int revealed = 0;
    for (auto& record : board.enemnySquares) {
        BoardSquare& target = *record.BoardSquare;
        EXPECT_EQ(target.currentStatus, kSquareUntouched) << "the reveal clears every square";
        if (target.hasPart) {
            auto* tile = record.GO->GetComponent<MeshRenderer>();
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->material, target.shipPlaced);
            ++revealed;
        }
    }
    EXPECT_EQ(revealed, kFleetSquares) << "not one of their ships was hit";
    int sunkHits = 0;
    for (auto& record : board.playerSquares)
        sunkHits += record.BoardSquare->currentStatus == kSquareHit;
    EXPECT_EQ(sunkHits, kFleetSquares);
    // Each sunk ship lies as a wreck where it stood on the player's grid, sunk into it behind
    // its hit marks, its model gone.
    for (const ShipKind& ship : kFleet) {
        const SceneObject* model = FindSceneObject(scene, std::string(ship.name) + "ModelPlayer");
        const SceneObject* wreck = FindSceneObject(scene, std::string(ship.name) + "WreckPlayer");
        ASSERT_NE(wreck, nullptr) << ship.name;
        EXPECT_FALSE(model->activeSelf()) << ship.name;
        EXPECT_TRUE(wreck->activeSelf()) << ship.name;
        EXPECT_EQ(wreck->transform().localPosition,
                  model->transform().localPosition + GridWreck::kSunkIntoTheGrid)
            << ship.name;
    }

    // Once the game is over, one press leaves.
    Press(*back);
    EXPECT_TRUE(FindSceneObject(scene, SceneNames::kMenuScreen)->activeInHierarchy());
}

}  // namespace
}  // namespace salvo
