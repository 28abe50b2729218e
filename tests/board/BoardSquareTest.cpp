// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <algorithm>

#include "BoardFixture.h"

namespace salvo::testing {
namespace {

// Fires single shots at squares of both grids and checks what CheckHit does at once and what
// follows when the missile lands. The fixture adds the controllers, builds the two grids and puts
// one ship on each side, so one hit never ends the game. Tests call CheckHit, step the scene, then
// read the square, its pins, the triggers and the controllers. They cover normal play, a match
// between two players, self-play without delays and the reveal after a loss.
class BoardSquareTest : public BoardFixture {
protected:
    BoardSquareTest() {
        AddCollaborators();
        playerBuilder->BuildGrid();
        enemyBuilder->BuildGrid();
        // One ship on each side, so that neither fleet is gone after a single hit.
        board->SetEnemyPosition("T", 5, 1, 1, 1);
        // Parts go on row 1, columns 1 to 5, and the flag is written on all squares, so the rest
        // are surely empty.
        for (auto& record : board->playerSquares)
            record.BoardSquare->hasPart = record.row == 1 && record.col <= 5;
        // Needs the flags from the loop above. Column 1 gets the label T1, which ties it to the
        // one indicator the fixture sets up, and column 5 gets T5.
        for (auto& record : board->playerSquares)
            record.BoardSquare->shipPart =
                record.BoardSquare->hasPart ? "T" + std::to_string(record.col) : "";
        StepFrames(1);
    }
};

TEST_F(BoardSquareTest, ShotAtAnEnemyPartResolvesAsAHitAfterTheFlightTime) {
    BoardSquare& target = At(board->enemnySquares, 2, 1);
    // Kept aside because the square drops its own pointer to the effect once the hit has landed.
    const SceneObject* effect = target.explosionParticle;
    ASSERT_NE(effect, nullptr);
    target.CheckHit();
    EXPECT_FALSE(TriggerOn(*BoardController::FindSquare(board->enemnySquares, 9, 9)))
        << "the player cannot fire again while the missile flies";
    EXPECT_EQ(sam->targetObject, &target.gameObject());
    // Stops one frame short of 2.1 s, so the single frame that follows is the one on which the
    // shot must resolve.
    StepSeconds(2.1 - kFrame);
    EXPECT_EQ(target.currentStatus, 0);
    EXPECT_FALSE(target.hitPin->activeSelf());
    StepFrames(1);
    EXPECT_EQ(target.currentStatus, 1);
    EXPECT_TRUE(target.hitPin->activeSelf());
    EXPECT_FALSE(target.gameObject().GetComponent<MeshRenderer>()->enabled);
    EXPECT_FALSE(TriggerOn(*BoardController::FindSquare(board->enemnySquares, 2, 1)));
    EXPECT_EQ(play->consecutiveHits, 1) << "the player's win check booked the hit";
    EXPECT_TRUE(TriggerOn(*BoardController::FindSquare(board->enemnySquares, 9, 9)))
        << "a hit gives the player another shot";
    EXPECT_TRUE(effect->activeSelf());
    // Due to go: nothing reaches it through the square any more (a second shot at the square
    // would otherwise touch a destroyed object).
    EXPECT_EQ(target.explosionParticle, nullptr);
    // Looks for the address among the scene's objects without following it, so it still works
    // after the effect has been destroyed.
    auto alive = [&] {
        const auto objects = scene.Objects();
        return std::find(objects.begin(), objects.end(), effect) != objects.end();
    };
    StepSeconds(3.0 - kFrame);
    EXPECT_TRUE(alive());
    StepFrames(1);
    EXPECT_FALSE(alive()) << "the effect goes 3.0 s after the hit";
}

TEST_F(BoardSquareTest, ShotAtAnEmptySquareOfThePlayersGridIsAMissThatSparesTheIndicators) {
    BoardSquare& target = At(board->playerSquares, 6, 6);
    Material* indicatorBefore = fleet->T1->material;
    target.CheckHit();
    // The view learns the outcome as the shot is fired, before the square itself changes 2.1 s
    // later.
    EXPECT_FALSE(missedSam->hasPart) << "the incoming-missile view shows a miss";
    EXPECT_TRUE(missedSam->cameraScreen->activeSelf());
    StepSeconds(2.1);
    EXPECT_EQ(target.currentStatus, 2);
    EXPECT_TRUE(target.missedPin->activeSelf());
    EXPECT_FALSE(target.hitPin->activeSelf());
    EXPECT_EQ(fleet->T1->material, indicatorBefore);
}

TEST_F(BoardSquareTest, HitOnThePlayersGridMarksTheFleetIndicator) {
    BoardSquare& target = At(board->playerSquares, 1, 1);
    target.CheckHit();
    EXPECT_TRUE(missedSam->hasPart);
    StepSeconds(2.1);
    EXPECT_EQ(target.currentStatus, 1);
    // Square (1, 1) carries part T1, so the indicator of the same name takes the hit material.
    EXPECT_EQ(fleet->T1->material, fleet->hitMaterial);
}

TEST_F(BoardSquareTest, TwoPlayerShotMovesTheLocalCubeOnlyForEnemySquaresWhileTheMatchIsOn) {
    MultiplayerCubeManager& cube = AddLocalCube();
    global->isMultiplayer = true;
    manager->gameStarted = true;
    // A shot at the player's own grid is the peer's, so the local cube must stay where it was.
    At(board->playerSquares, 4, 4).CheckHit();
    EXPECT_EQ(cube.TargetCol, 0);
    EXPECT_EQ(cube.gameObject().transform().GetPosition(), glm::vec3(0.0f));
    At(board->enemnySquares, 7, 3).CheckHit();
    EXPECT_EQ(cube.TargetCol, 7);
    EXPECT_EQ(cube.TargetRow, 3);
    // The column becomes x and the row y, so square (7, 3) puts the cube at (7, 3, 0).
    EXPECT_EQ(cube.gameObject().transform().GetPosition(), glm::vec3(7.0f, 3.0f, 0.0f));
    global->UpdateTargetCube(10, 1);
    EXPECT_EQ(cube.gameObject().transform().GetPosition(), glm::vec3(10.0f, 1.0f, 0.0f));
    EXPECT_EQ(cube.TargetCol, 10);
    EXPECT_EQ(cube.TargetRow, 1);

    // Once the match has ended (a surrender, a disconnect) no shot reaches the peer.
    manager->gameStarted = false;
    // Fired at a square other than the cube's last target, (10, 1), so a shot that still went out
    // would show as a move.
    At(board->enemnySquares, 2, 5).CheckHit();
    EXPECT_EQ(cube.gameObject().transform().GetPosition(), glm::vec3(10.0f, 1.0f, 0.0f));
    EXPECT_EQ(cube.TargetCol, 10);
    EXPECT_TRUE(log.Contains(
        "GlobalController::UpdateTargetCube: the match is over; the shot is not sent"));
}

TEST_F(BoardSquareTest, SelfPlayResolvesOnTheNextFrameWithoutEffects) {
    global->testmode = true;
    BoardSquare& target = At(board->enemnySquares, 3, 1);
    target.CheckHit();
    EXPECT_EQ(target.currentStatus, 0) << "never inside CheckHit";
    EXPECT_EQ(sam->targetObject, nullptr);
    // Nothing flies in self-play, so the grid is not locked while the shot waits for the next
    // frame.
    EXPECT_TRUE(TriggerOn(*BoardController::FindSquare(board->enemnySquares, 9, 9)));
    StepFrames(1);
    EXPECT_EQ(target.currentStatus, 1);
    EXPECT_TRUE(target.hitPin->activeSelf());
    EXPECT_FALSE(target.explosionParticle->activeSelf());
}

TEST_F(BoardSquareTest, RevealAfterALostGameShowsUntouchedPartsAndKeepsPins) {
    BoardSquare& missed = At(board->enemnySquares, 8, 8);
    missed.CheckHit();
    StepSeconds(2.1);
    ASSERT_EQ(missed.currentStatus, 2);
    BoardSquare& untouched = At(board->enemnySquares, 4, 1);
    // Called directly on two squares, without a whole lost game. Square (9, 9) is left out, and
    // its unchanged material shows that the reveal stays with the square it is called on.
    missed.DisplayFromLost();
    untouched.DisplayFromLost();
    EXPECT_FALSE(missed.gameObject().GetComponent<MeshRenderer>()->enabled);
    EXPECT_TRUE(missed.missedPin->activeSelf());
    // The reveal also clears the status, so after it the pin, not the status, tells that the
    // square was fired at.
    EXPECT_EQ(missed.currentStatus, 0);
    EXPECT_EQ(MaterialOf(untouched), shipPlaced);
    EXPECT_EQ(MaterialOf(At(board->enemnySquares, 9, 9)), baseMaterial);
}

}  // namespace
}  // namespace salvo::testing
