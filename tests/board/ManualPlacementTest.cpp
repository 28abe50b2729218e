// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "BoardFixture.h"

namespace salvo::testing {
namespace {

// Exercises placing the player's fleet by hand on the placement grid. CheckPlacement previews the
// current ship around the pointed square, colours it and sets canPlace; PlaceShip then writes the
// part codes, shows the model and moves on to the next ship. The order is Transport, Battleship,
// Cruiser, Submarine, Destroyer, and the rotation carries over from one ship to the next. These
// calls share the controller's current ship, length, anchor part and rotation, so a test that
// wants a later ship has to place the earlier ones first.
class ManualPlacementTest : public BoardFixture {
protected:
    ManualPlacementTest() {
        placementBuilder->BuildGrid();
        board->readyButton->SetActive(false);
        // An empty initial means that no ship is selected, and from there SelectNextShip starts
        // the fleet with the Transport.
        board->currentShipInitial = "";
        board->SelectNextShip();
        StepFrames(1);
    }

    // Previews and selects, as the pointer does.
    void PlaceAt(int col, int row) {
        // The preview has to come first, because PlaceShip goes by canPlace, and that is false
        // again after each ship that is followed by another.
        board->CheckPlacement(col, row);
        board->PlaceShip(col, row);
    }

    Squares& grid() { return board->placementSquares; }
};

TEST_F(ManualPlacementTest, TransportAlongARowCoversTwoEitherSideOfThePointedSquare) {
    ASSERT_EQ(board->currentShipInitial, "T");
    EXPECT_EQ(board->currentShipLength, 5);
    // The part that lies under the pointer. The ship starts shipPart - 1 squares before the
    // pointed one, so pointing at column 3 puts T1 on column 1 and T5 on column 5.
    EXPECT_EQ(board->shipPart, 3);
    EXPECT_EQ(board->shipRotation, 1);
    board->CheckPlacement(3, 1);
    EXPECT_TRUE(board->canPlace);
    for (int col = 1; col <= 5; ++col) EXPECT_EQ(MaterialOf(At(grid(), col, 1)), placedOK);
    EXPECT_EQ(MaterialOf(At(grid(), 6, 1)), baseMaterial);

    board->PlaceShip(3, 1);
    for (int col = 1; col <= 5; ++col) EXPECT_EQ(PartAt(grid(), col, 1), "T" + std::to_string(col));
    EXPECT_EQ(CountParts(grid()), 5);
    EXPECT_TRUE(board->transportModel->activeSelf());
    // The model stands on the pointed square, which holds T3, and not on the ship's first square.
    const glm::vec3 anchor = At(grid(), 3, 1).gameObject().transform().GetPosition();
    const glm::vec3 model = board->transportModel->transform().GetPosition();
    EXPECT_NEAR(glm::distance(anchor, model), 0.0f, 1e-4f);
    EXPECT_EQ(board->currentShipInitial, "B");
    EXPECT_FALSE(board->canPlace) << "the next ship needs a preview of its own";
    EXPECT_FALSE(board->transportScreen->activeSelf());
    EXPECT_TRUE(board->battleshipScreen->activeSelf());
}

// One preview on a grid that may already hold ships. Rotations 1 and 3 lie along a row, 2 and 4
// along a column. The list of shown squares leaves out those beyond the edge, which have no square
// to colour.
struct PreviewCase {
    const char* name;
    int shipsBefore;  // ships already placed at known places before this one
    int rotation;
    int col;
    int row;
    bool fits;
    std::vector<std::pair<int, int>> shown;  // squares in the OK or the error colour
};

// Names the case in test listings, which would otherwise show its bytes.
void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

class PreviewTest : public ManualPlacementTest,
                    public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewTest, PreviewColoursTheShipsSquaresAndDecidesWhetherItFits) {
    const PreviewCase& c = GetParam();
    // Ships placed along row 10 from column 1, so that the tested one comes next.
    for (int i = 0; i < c.shipsBefore; ++i) PlaceAt(3, 10 - i);
    // Set only after the earlier ships are down, since the rotation carries over and would have
    // turned them too.
    board->shipRotation = c.rotation;
    board->CheckPlacement(c.col, c.row);
    EXPECT_EQ(board->canPlace, c.fits);
    // Counting over the whole grid catches squares coloured by mistake, which the list of expected
    // ones could not show. Ships placed earlier do not count, as a preview repaints them in the
    // shipPlaced material.
    int coloured = 0;
    for (auto& record : grid()) {
        Material* material = MaterialOf(*record.BoardSquare);
        if (material == placedOK || material == placedError) ++coloured;
    }
    EXPECT_EQ(coloured, static_cast<int>(c.shown.size()));
    for (auto [col, row] : c.shown)
        EXPECT_EQ(MaterialOf(At(grid(), col, row)), c.fits ? placedOK : placedError)
            << "(" << col << ", " << row << ")";

    // PlaceShip is called even when the preview failed, and must then leave the number of parts
    // unchanged.
    const int partsBefore = CountParts(grid());
    board->PlaceShip(c.col, c.row);
    EXPECT_EQ(CountParts(grid()) > partsBefore, c.fits);
}

// The anchor part explains the squares. The Transport at column 2 would span columns 0 to 4, so 1
// to 4 are shown. The Battleship at column 10 would span 8 to 11, so three are shown. The
// Destroyer is pointed at by its first part, so at row 10 it would need row 11. The Cruiser at row
// 10 would span rows 9 to 11, where the Battleship holds row 9 and the Transport row 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewTest,
    ::testing::Values(
        PreviewCase{"TransportOffTheLeftEdge", 0, 1, 2, 1, false, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        PreviewCase{
            "BattleshipAtTheRightEdge", 1, 1, 9, 5, true, {{7, 5}, {8, 5}, {9, 5}, {10, 5}}},
        PreviewCase{"BattleshipOffTheRightEdge", 1, 1, 10, 5, false, {{8, 5}, {9, 5}, {10, 5}}},
        PreviewCase{"DestroyerOffTheBottom", 4, 2, 8, 10, false, {{8, 10}}},
        PreviewCase{"DestroyerAlongAColumn", 4, 4, 4, 1, true, {{4, 1}, {4, 2}}},
        PreviewCase{"CruiserOverPlacedShipsAndOffTheGrid", 2, 2, 2, 10, false, {{2, 9}, {2, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualPlacementTest, CruiserCrossingAPlacedPartShowsAllItsSquaresInError) {
    PlaceAt(3, 5);  // Transport on columns 1 to 5 of row 5
    PlaceAt(3, 8);  // Battleship on columns 1 to 4 of row 8
    board->shipRotation = 2;
    board->CheckPlacement(2, 4);  // Cruiser on rows 3 to 5 of column 2; row 5 is taken
    EXPECT_FALSE(board->canPlace);
    for (int row = 3; row <= 5; ++row) EXPECT_EQ(MaterialOf(At(grid(), 2, row)), placedError);
    EXPECT_EQ(MaterialOf(At(grid(), 1, 5)), shipPlaced) << "other placed parts show as placed";
    // The refused placement keeps the Cruiser as the current ship and leaves the Transport's part
    // in place.
    board->PlaceShip(2, 4);
    EXPECT_EQ(board->currentShipInitial, "C");
    EXPECT_EQ(PartAt(grid(), 2, 5), "T2");
}

TEST_F(ManualPlacementTest, TouchingShipsAreAllowed) {
    PlaceAt(3, 1);  // Transport on row 1
    board->CheckPlacement(3, 2);
    EXPECT_TRUE(board->canPlace);
    board->PlaceShip(3, 2);
    EXPECT_EQ(PartAt(grid(), 1, 2), "B1");
    EXPECT_EQ(PartAt(grid(), 3, 2), "B3") << "the pointed square holds the Battleship's B3";
}

TEST_F(ManualPlacementTest, RotationTogglesCarriesOverAndTurnsTheModel) {
    board->RotateShip();
    board->RotateShip();
    EXPECT_EQ(board->shipRotation, 3);
    board->RotateShip();
    EXPECT_EQ(board->shipRotation, 4);
    board->RotateShip();
    EXPECT_EQ(board->shipRotation, 1);
    // One more turn after the full circle gives rotation 2, which lies along a column.
    board->RotateShip();
    PlaceAt(6, 8);  // Transport along column 6 from row 6 to row 10
    EXPECT_EQ(PartAt(grid(), 6, 6), "T1");
    EXPECT_EQ(PartAt(grid(), 6, 10), "T5");
    glm::vec3 euler = board->transportModel->transform().GetLocalEulerAngles();
    // Adding 360 before the remainder makes -90 and 270 compare equal, since both describe the
    // same turn.
    EXPECT_NEAR(std::fmod(euler.z + 360.0f, 360.0f), 270.0f, 1e-3f);
    EXPECT_EQ(board->shipRotation, 2) << "the Battleship keeps the Transport's orientation";
    board->CheckPlacement(1, 1);
    EXPECT_FALSE(board->canPlace) << "along a column from row -1 runs off the grid";
}

TEST_F(ManualPlacementTest, CompletedFleetSwapsTheButtonsAndSwitchesOffThePlacementGrid) {
    for (int row : {1, 3, 5, 7, 9}) PlaceAt(3, row);
    // The fleet has 5 + 4 + 3 + 3 + 2 = 17 parts.
    EXPECT_EQ(CountParts(grid()), 17);
    EXPECT_EQ(board->currentShipInitial, "");
    EXPECT_EQ(board->currentShipLength, 0);
    EXPECT_EQ(board->shipPart, 0);
    EXPECT_EQ(board->shipRotation, 0);
    EXPECT_TRUE(board->readyButton->activeSelf());
    EXPECT_FALSE(board->rotateButton->activeSelf());
    EXPECT_FALSE(board->destroyerScreen->activeSelf());
    for (auto& record : grid()) EXPECT_FALSE(TriggerOn(record));
    for (SceneObject* model : PlacementModels()) EXPECT_TRUE(model->activeSelf());
    EXPECT_EQ(PartAt(grid(), 3, 9), "D1") << "the Destroyer's pointed square holds D1";

    // The pointer on a switched-off square changes nothing.
    StepFrames(1);
    // Column 5, row 10 is free, so only the switched-off trigger keeps the click from having an
    // effect.
    scene.Pointer().AimAt(*BoardController::FindSquare(grid(), 5, 10)->GO);
    scene.Pointer().Click();
    StepFrames(1);
    EXPECT_EQ(CountParts(grid()), 17);
    // The Destroyer still has the colour of its own last preview. A further preview would have
    // repainted it as a placed ship.
    EXPECT_EQ(MaterialOf(At(grid(), 3, 9)), placedOK) << "no preview redrew the grid";

    // The rotation was reset to 0 with the last ship, so one turn gives 1.
    board->RotateShip();
    EXPECT_EQ(board->shipRotation, 1);
    board->CheckPlacement(5, 10);
    EXPECT_TRUE(board->canPlace) << "with no ship to place, the preview stops early";
    // Here canPlace is true and still nothing is written, so PlaceShip must not rely on that flag
    // alone when no ship is selected.
    board->PlaceShip(5, 10);
    EXPECT_EQ(CountParts(grid()), 17);
}

TEST_F(ManualPlacementTest, PointerPreviewsAndPlacesThroughTheSquareBindings) {
    scene.Pointer().AimAt(*BoardController::FindSquare(grid(), 3, 4)->GO);
    scene.Pointer().Click();
    StepFrames(1);
    EXPECT_EQ(PartAt(grid(), 1, 4), "T1");
    EXPECT_EQ(PartAt(grid(), 5, 4), "T5");
    EXPECT_EQ(board->currentShipInitial, "B");
}

TEST_F(ManualPlacementTest, PlayerTriggersSwitchOnlyTheSquaresNotFiredAt) {
    enemyBuilder->BuildGrid();
    // Everything on the enemy grid is switched off first, so that the triggers counted below were
    // turned on by the second call.
    board->UpdatePlayerEventTriggers(false);
    for (auto [col, row] : {std::pair{1, 1}, {5, 5}, {10, 10}})
        At(board->enemnySquares, col, row).currentStatus = col == 5 ? 2 : 1;
    board->UpdatePlayerEventTriggers(true);
    int on = 0;
    for (auto& record : board->enemnySquares) on += TriggerOn(record) ? 1 : 0;
    // Three squares have a status other than 0, and both 1 and 2 count as fired at, which leaves
    // 100 - 3 = 97.
    EXPECT_EQ(on, 97);
    EXPECT_FALSE(TriggerOn(*BoardController::FindSquare(board->enemnySquares, 5, 5)));
    for (auto& record : grid()) EXPECT_TRUE(TriggerOn(record)) << "only the enemy grid switches";
}

}  // namespace
}  // namespace salvo::testing
