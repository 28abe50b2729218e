/*
 * Hands its bounds, spacing and playerSquares to BuildGameGrid, which looks up the global
 * controller again itself.
 */
#include "board/BuildPlayerBoard.h"

#include "board/GridLayout.h"

namespace salvo {

void BuildPlayerBoard::Start() { globalController = FindGlobalController(scene()); }

void BuildPlayerBoard::BuildGrid() {
    BuildGameGrid(gameObject(), globalController, square, rows, cols, space,
                  &BoardController::playerSquares);
}

}  // namespace salvo
