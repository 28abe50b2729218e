// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "board/NetworkBoard.h"

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "board/GridLayout.h"
#include "platform/engine/Scene.h"

namespace salvo {

void NetworkBoard::Start() { BuildGrid(); }

void NetworkBoard::BuildGrid() {
    if (cols < 1) return;
    LayOutGrid(gameObject(), square, rows, cols, space, [this](SceneObject& copy, int c, int r) {
        // The record is made as for the game grids and dropped; the square keeps the template's
        // coordinates, as nothing in the game reads this grid.
        BoardController::BoardSquareList record;
        record.col = c;
        record.row = r;
        record.GO = &copy;
        record.BoardSquare = copy.GetComponent<BoardSquare>();
        squareList.push_back(&copy);
    });
}

}  // namespace salvo
