/*
 * Fills the board controller's enemnySquares by passing that member to BuildGameGrid.
 */
#include "board/BuildEnemyBoard.h"

#include "board/GridLayout.h"

namespace salvo {

void BuildEnemyBoard::BuildGrid() {
    BuildGameGrid(gameObject(), globalController, square, rows, cols, space,
                  &BoardController::enemnySquares);
}

}  // namespace salvo
