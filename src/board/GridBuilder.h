// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <vector>

#include "board/BoardController.h"
#include "platform/engine/Component.h"

namespace salvo {

class GlobalController;
struct Template;

// What the three game grids' builders share: the square template, the bounds and spacing, and
// the board controller's list each one fills.
class GridBuilder : public Component {
public:
    GlobalController* globalController = nullptr;
    const Template* square = nullptr;
    // Squares per row (the columns); the names are swapped relative to their use.
    int rows = 0;
    // Number of rows.
    int cols = 0;
    float space = 1.15f;

    // Numbers and records every square, row by row, in the list, reached through the global
    // controller found anew; appends, never empties the list.
    void BuildGrid();

protected:
    using SquareList = std::vector<BoardController::BoardSquareList> BoardController::*;
    explicit GridBuilder(SquareList list) : list_(list) {}

private:
    SquareList list_;
};

// Lays out the player's own battle grid into the board controller's playerSquares.
class BuildPlayerBoard : public GridBuilder {
public:
    BuildPlayerBoard() : GridBuilder(&BoardController::playerSquares) {}
    void Start() override;
};

// Lays out the opponent's grid into the board controller's enemnySquares.
class BuildEnemyBoard : public GridBuilder {
public:
    BuildEnemyBoard() : GridBuilder(&BoardController::enemnySquares) {}
};

// Lays out the placement grid into the board controller's placementSquares.
class BuildPlacementBoard : public GridBuilder {
public:
    BuildPlacementBoard() : GridBuilder(&BoardController::placementSquares) {}
    void Start() override;
};

}  // namespace salvo
