// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "BoardFixture.h"
#include "board/NetworkBoard.h"

namespace salvo::testing {
namespace {

using GridBuilderTest = BoardFixture;

// Checks how a grid builder fills its board list with squares and how FindSquare reads that list
// back. BuildGrid appends records row by row, numbers columns and rows from 1, and hangs the
// square objects under the builder's screen. FindSquare then searches such a list by column and
// row. The lists live on the board controller and outlast a build, so building twice adds to what
// is there. The last test covers NetworkBoard, which fills a list of its own once frames run.
TEST_F(GridBuilderTest, SquaresAreNumberedAndSpacedRowByRow) {
    placementBuilder->BuildGrid();
    ASSERT_EQ(board->placementSquares.size(), 100u);
    struct Expected {
        std::size_t index;
        int col;
        int row;
        glm::vec3 position;
    };
    // With ten columns the index is (row - 1) * 10 + (col - 1), and the local position is 1.15 *
    // (col - 1) across and -1.15 * (row - 1) down. Index 99 is therefore column 10, row 10, at 9 *
    // 1.15 = 10.35 and -10.35.
    for (const Expected& e :
         {Expected{0, 1, 1, {0.0f, 0.0f, 0.0f}}, Expected{1, 2, 1, {1.15f, 0.0f, 0.0f}},
          Expected{9, 10, 1, {10.35f, 0.0f, 0.0f}}, Expected{10, 1, 2, {0.0f, -1.15f, 0.0f}},
          Expected{99, 10, 10, {10.35f, -10.35f, 0.0f}}}) {
        const auto& record = board->placementSquares[e.index];
        SCOPED_TRACE("index " + std::to_string(e.index));
        EXPECT_EQ(record.col, e.col);
        EXPECT_EQ(record.row, e.row);
        EXPECT_EQ(record.probablilityCount, 0);
        EXPECT_EQ(record.BoardSquare, record.GO->GetComponent<BoardSquare>());
        EXPECT_EQ(record.BoardSquare->col, e.col);
        EXPECT_EQ(record.BoardSquare->row, e.row);
        EXPECT_EQ(record.GO->transform().Parent(), &board->shipPlacementScreen->transform());
        const glm::vec3 local = record.GO->transform().localPosition;
        EXPECT_NEAR(local.x, e.position.x, 1e-4f);
        EXPECT_NEAR(local.y, e.position.y, 1e-4f);
        EXPECT_FLOAT_EQ(local.z, 0.0f);
    }
    for (const auto& record : board->placementSquares) {
        EXPECT_EQ(record.BoardSquare->col, record.col);
        EXPECT_EQ(record.BoardSquare->row, record.row);
        EXPECT_FALSE(record.BoardSquare->hasPart);
    }
}

TEST_F(GridBuilderTest, EachBuilderFillsItsOwnListWithItsTemplate) {
    playerBuilder->BuildGrid();
    enemyBuilder->BuildGrid();
    EXPECT_TRUE(board->placementSquares.empty());
    ASSERT_EQ(board->playerSquares.size(), 100u);
    ASSERT_EQ(board->enemnySquares.size(), 100u);
    // Index 42 is column 3, row 5 in both lists, so only the template can account for the
    // different player flag.
    EXPECT_TRUE(board->playerSquares[42].BoardSquare->player);
    EXPECT_FALSE(board->enemnySquares[42].BoardSquare->player);
    // The frame of the screen decides where the grid stands in the world.
    EXPECT_NEAR(board->enemnySquares[1].GO->transform().GetPosition().x, 31.15f, 1e-4f);
}

TEST_F(GridBuilderTest, SecondBuildWithoutResetAppendsAndLookUpFindsTheOlderSquare) {
    enemyBuilder->BuildGrid();
    SceneObject* older = BoardController::FindSquare(board->enemnySquares, 4, 7)->GO;
    enemyBuilder->BuildGrid();
    ASSERT_EQ(board->enemnySquares.size(), 200u);
    // The first match in list order wins, so squares left over from an earlier build would hide
    // the new ones. A list has to be emptied before its grid is built again.
    EXPECT_EQ(BoardController::FindSquare(board->enemnySquares, 4, 7)->GO, older);
    EXPECT_NE(board->enemnySquares[136].GO, older) << "the newer copy sits in the second hundred";
    EXPECT_EQ(board->enemnySquares[136].col, 7);
}

TEST_F(GridBuilderTest, LookUpOutsideTheGridFindsNothing) {
    placementBuilder->BuildGrid();
    EXPECT_EQ(BoardController::FindSquare(board->placementSquares, 11, 1), nullptr);
    // Coordinates start at 1, so 0 is as far outside the grid as 11.
    EXPECT_EQ(BoardController::FindSquare(board->placementSquares, 0, 5), nullptr);
    EXPECT_EQ(BoardController::FindSquare(board->placementSquares, 5, 11), nullptr);
    EXPECT_EQ(BoardController::FindSquare(board->playerSquares, 1, 1), nullptr)
        << "an empty list finds nothing";
}

TEST_F(GridBuilderTest, NonPositiveSizesBuildNothing) {
    placementBuilder->cols = 0;
    placementBuilder->BuildGrid();
    EXPECT_TRUE(board->placementSquares.empty());
    // The column count is restored first, so that the negative row count alone has to stop the
    // second build.
    placementBuilder->cols = 10;
    placementBuilder->rows = -1;
    placementBuilder->BuildGrid();
    EXPECT_TRUE(board->placementSquares.empty());
}

TEST_F(GridBuilderTest, NetworkBoardBuildsAtStartAndKeepsTheTemplateCoordinates) {
    SceneObject& object = scene.CreateObject("NetworkBoard");
    auto& networkBoard = object.AddComponent<NetworkBoard>();
    // The template is a factory that makes a new square per call. Column 7 and row 3 are marks: a
    // build that numbered its squares would overwrite them.
    networkBoard.square = scene.RegisterTemplate("NumberedSquare", [](Scene& s) -> SceneObject& {
        SceneObject& square = s.CreateObject("Square");
        auto& component = square.AddComponent<BoardSquare>();
        component.col = 7;
        component.row = 3;
        return square;
    });
    // The template and both sizes have to be set before the first frame, because the grid is built
    // in it.
    networkBoard.rows = 10;
    networkBoard.cols = 10;
    StepFrames(1);
    ASSERT_EQ(networkBoard.squareList.size(), 100u);
    for (SceneObject* square : networkBoard.squareList) {
        EXPECT_EQ(square->GetComponent<BoardSquare>()->col, 7);
        EXPECT_EQ(square->GetComponent<BoardSquare>()->row, 3);
    }
    EXPECT_NEAR(networkBoard.squareList[99]->transform().localPosition.x, 10.35f, 1e-4f);
    EXPECT_NEAR(networkBoard.squareList[99]->transform().localPosition.y, -10.35f, 1e-4f);
    EXPECT_TRUE(board->placementSquares.empty());
}

}  // namespace
}  // namespace salvo::testing
