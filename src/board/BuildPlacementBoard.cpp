/*
 * Looks up the global controller at start and lays the placement grid out into placementSquares
 * through BuildGameGrid.
 */
#include "board/BuildPlacementBoard.h"

#include "board/GridLayout.h"

namespace salvo {

void BuildPlacementBoard::Start() { globalController = FindGlobalController(scene()); }

void BuildPlacementBoard::BuildGrid() {
    BuildGameGrid(gameObject(), globalController, square, rows, cols, space,
                  &BoardController::placementSquares);
}

}  // namespace salvo
