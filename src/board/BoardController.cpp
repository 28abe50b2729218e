// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "board/BoardController.h"

#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "platform/engine/Scene.h"

namespace salvo {

// Sets up the controller and looks up grid squares; the constructor registers the rematch callback
// under the name that StartRematch later passes to Invoke.
BoardController::BoardController() {
    RegisterInvokable("TurnOffWantsRematch", [this] { TurnOffWantsRematch(); });
}

void BoardController::Start() {
    canPlace = false;
    if (GlobalController* found = FindGlobalController(scene())) globalController = found;
}

BoardController::BoardSquareList* BoardController::FindSquare(std::vector<BoardSquareList>& squares,
                                                              int col, int row) {
    // The returned pointer leads into the vector itself, so it dangles once the list is replaced.
    for (BoardSquareList& record : squares)
        if (record.col == col && record.row == row) return &record;
    return nullptr;
}

}  // namespace salvo
