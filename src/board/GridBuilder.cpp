// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "board/GridBuilder.h"

#include "board/BoardSquare.h"
#include "board/GridLayout.h"
#include "control/GlobalController.h"

namespace salvo {

// Fills one of the board controller's lists with a record for each square copied from the
// template; the member pointer handed over by the derived builder picks the list. Column and row
// go into both the record and its square, so that lookups and shots agree.
void GridBuilder::BuildGrid() {
    globalController = FindGlobalController(scene());
    if (cols < 1) return;
    LayOutGrid(gameObject(), square, rows, cols, space, [&](SceneObject& copy, int c, int r) {
        BoardController::BoardSquareList record;
        record.col = c;
        record.row = r;
        record.probablilityCount = 0;
        record.GO = &copy;
        record.BoardSquare = copy.GetComponent<BoardSquare>();
        // A template without a BoardSquare still gets its record, with a null square pointer.
        if (record.BoardSquare) {
            record.BoardSquare->col = c;
            record.BoardSquare->row = r;
        }
        (globalController->boardController->*list_).push_back(record);
    });
}

void BuildPlayerBoard::Start() { globalController = FindGlobalController(scene()); }

void BuildPlacementBoard::Start() { globalController = FindGlobalController(scene()); }

}  // namespace salvo
