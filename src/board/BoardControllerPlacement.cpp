// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <array>
#include <string>

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "board/GridBuilder.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "rules/GameRules.h"

namespace salvo {
namespace {

// Puts ships on the grids, by hand or at random. By hand, SelectNextShip loads a ship into the
// current-ship fields, CheckPlacement colours the preview and sets canPlace, and PlaceShip writes
// the parts and calls SelectNextShip for the next one. At random, DrawPlacement draws starts until
// CanFit accepts one, and WriteShip records the ship. PlaceRandomFleet joins the two, drawing each
// position but placing through PlaceShip so that models and buttons follow. In both cases a ship
// exists as hasPart and a part code on its squares.
constexpr int kAlongRow = 1;
constexpr int kAlongColumn = 2;
const glm::vec3 kQuarterTurn{0.0f, 0.0f, -90.0f};
const glm::vec3 kUpright{0.0f};

// What manual placement shows of each ship, in fleet order: its panel, its model, and the part
// the pointed square holds.
struct PlacementShip {
    // Pointers to members let one constant table serve any controller; they are applied with
    // this->*.
    SceneObject* BoardController::*screen;
    SceneObject* BoardController::*model;
    // Counted from the ship's far end, with the pointed square included: at length 4 and anchor 2
    // the ship covers offsets -2 to 1 from the pointed square.
    int anchor;
};

// The rows must keep kFleet's order, since one index picks from both. A fleet with more ships than
// rows would still compile and leave null member pointers at the end.
constexpr std::array<PlacementShip, kFleet.size()> kPlacementShips{{
    {&BoardController::transportScreen, &BoardController::transportModel, 3},
    {&BoardController::battleshipScreen, &BoardController::battleshipModel, 2},
    {&BoardController::cruiserScreen, &BoardController::cruiserModel, 2},
    {&BoardController::submarineScreen, &BoardController::submarineModel, 2},
    {&BoardController::destroyerScreen, &BoardController::destroyerModel, 2},
}};

// The fleet's ship of this initial; nullptr for any other string, the empty one included.
const ShipKind* ShipWithInitial(const std::string& initial) {
    const ShipKind* ship = ShipOfPart(initial);
    // The comparison lets only the bare initial through, should ShipOfPart also answer for a
    // longer part code.
    return ship != nullptr && ship->initial == initial ? ship : nullptr;
}

// Rotations 1 and 3 cover the same squares with the parts in the same order, and so do 2 and 4.
bool LiesAlongRow(int shipRotation) { return shipRotation == 1 || shipRotation == 3; }

struct Placement {
    int col;
    int row;
    int direction;
};

// Draws an orientation once, then start squares until the ship fits; every drawn start keeps the
// whole ship on the grid.
template <typename FitTest>
Placement DrawPlacement(int shipLength, FitTest fits) {
    const int direction = Random::Range(kAlongRow, kAlongColumn + 1);
    // The last start that keeps the ship on the grid: with a grid size of 10 and a length of 4 it
    // is 7, covering 7 to 10.
    const int lastStart = kGridSize + 1 - shipLength;
    Placement placement{0, 0, direction};
    // There is no limit on the draws and the direction is not drawn again, so the grid must have
    // room for the ship in that direction.
    do {
        if (direction == kAlongRow) {
            placement.col = Random::Range(1, lastStart + 1);
            placement.row = Random::Range(1, kGridSize + 1);
        } else {
            placement.col = Random::Range(1, kGridSize + 1);
            placement.row = Random::Range(1, lastStart + 1);
        }
    } while (!fits(placement.col, placement.row, direction));
    return placement;
}

// Tests for overlap only. Ships may touch, and a square missing from the list counts as free, so
// keeping the ship on the grid is up to the caller's choice of start.
bool CanFit(std::vector<BoardController::BoardSquareList>& squares, int shipLength, int col,
            int row, int direction) {
    if (direction != kAlongRow && direction != kAlongColumn) return true;
    for (int x = 0; x < shipLength; ++x) {
        const int c = direction == kAlongRow ? col + x : col;
        const int r = direction == kAlongRow ? row : row + x;
        auto* record = BoardController::FindSquare(squares, c, r);
        if (record && record->BoardSquare->hasPart) return false;
    }
    return true;
}

// Overwrites whatever the squares hold, so CanFit has to accept the same position first.
void WriteShip(std::vector<BoardController::BoardSquareList>& squares,
               const std::string& shipInitial, int shipLength, int col, int row, int direction) {
    if (direction != kAlongRow && direction != kAlongColumn) return;
    for (int x = 0; x < shipLength; ++x) {
        const int c = direction == kAlongRow ? col + x : col;
        const int r = direction == kAlongRow ? row : row + x;
        if (auto* record = BoardController::FindSquare(squares, c, r)) {
            record->BoardSquare->hasPart = true;
            // Parts are numbered from 1 at the start square: a ship of length 3 with initial X
            // becomes X1, X2 and X3.
            record->BoardSquare->shipPart = shipInitial + std::to_string(x + 1);
        }
    }
}

}  // namespace

SceneObject* BoardController::PlacementModelFor(const std::string& initial) const {
    const ShipKind* ship = ShipWithInitial(initial);
    return ship != nullptr ? this->*kPlacementShips[FleetIndex(*ship)].model : nullptr;
}

void BoardController::SelectNextShip() {
    // The empty initial is before the first ship; the sequence runs in fleet order.
    const ShipKind* current = ShipWithInitial(currentShipInitial);
    // An initial that is not in the fleet leaves the whole placement state untouched.
    if (current == nullptr && !currentShipInitial.empty()) return;
    // Equals kFleet.size() after the last ship, which marks the fleet as complete.
    const std::size_t next = current != nullptr ? FleetIndex(*current) + 1 : 0;
    if (current != nullptr) (this->*kPlacementShips[FleetIndex(*current)].screen)->SetActive(false);
    if (next < kFleet.size()) {
        (this->*kPlacementShips[next].screen)->SetActive(true);
        currentShipLength = kFleet[next].length;
        currentShipInitial = std::string(kFleet[next].initial);
        shipPart = kPlacementShips[next].anchor;
    } else {
        // Length 0 ends the loop in PlaceRandomFleet and makes CheckPlacement return early. The
        // empty initial also means that another call would begin the sequence again.
        currentShipLength = 0;
        currentShipInitial.clear();
        shipPart = 0;
    }
    // The new ship needs its own check: until canPlace is set again, PlaceShip does nothing.
    canPlace = false;
    // Reset only at the start of the sequence, so the player's rotation carries over from one ship
    // to the next.
    if (current == nullptr) shipRotation = 1;
    if (next == kFleet.size()) {
        shipRotation = 0;
        readyButton->SetActive(true);
        rotateButton->SetActive(false);
        // With the fleet complete the squares stop taking the pointer; PlaceRandomFleet switches
        // them on again.
        for (BoardSquareList& record : placementSquares)
            if (auto* trigger = record.GO->GetComponent<PointerTrigger>()) trigger->enabled = false;
    }
}

// Steps through 1 to 4 and back to 1, so each call swaps between row and column.
void BoardController::RotateShip() {
    shipRotation += 1;
    if (shipRotation > 4) shipRotation = 1;
}

// Wipes the preview by redrawing every square from hasPart, which the preview never changes.
void BoardController::SetPlacementSquaresToBase() {
    for (BoardSquareList& record : placementSquares) {
        if (record.BoardSquare->hasPart)
            record.BoardSquare->SetAsShipPlaced();
        else
            record.BoardSquare->setToBase();
    }
}

void BoardController::CheckPlacement(int col, int row) {
    SetPlacementSquaresToBase();
    canPlace = true;
    if (currentShipLength <= 0) return;
    const int length = currentShipLength;
    // Maps part i to its square. At length 5 and anchor 3 the offsets run from -2 to 2, so the
    // pointed square is the middle one.
    auto target = [&](int i) {
        const int offset = i + shipPart - length;
        return LiesAlongRow(shipRotation) ? FindSquare(placementSquares, col + offset, row)
                                          : FindSquare(placementSquares, col, row + offset);
    };
    for (int i = 0; i < length; ++i) {
        BoardSquareList* record = target(i);
        if (!record) {
            canPlace = false;
            break;
        }
        if (!canPlace) {
            record->BoardSquare->SetAsPlacedError();
        } else if (record->BoardSquare->hasPart) {
            record->BoardSquare->SetAsPlacedError();
            canPlace = false;
        } else {
            record->BoardSquare->SetAsPlacedOK();
        }
    }
    if (canPlace) return;
    // Repaints the whole ship as an error, since the first pass may have shown some squares as OK
    // or stopped at the edge. At length 5 and anchor 3 along a row, pointing at column 2 asks for
    // column 0 first and stops with nothing painted; this pass then marks columns 1 to 4.
    for (int i = 0; i < length; ++i)
        if (BoardSquareList* record = target(i)) record->BoardSquare->SetAsPlacedError();
}

// Relies on canPlace from the last check, and uses the same offsets as CheckPlacement so that the
// ship lands where the preview showed it.
void BoardController::PlaceShip(int col, int row) {
    if (!canPlace) return;
    const int length = currentShipLength;
    for (int i = 0; i < length; ++i) {
        const int offset = i + shipPart - length;
        BoardSquareList* record = LiesAlongRow(shipRotation)
                                      ? FindSquare(placementSquares, col + offset, row)
                                      : FindSquare(placementSquares, col, row + offset);
        // A selection elsewhere than the preview can reach off the grid; nothing goes there.
        if (!record || record->BoardSquare->hasPart) continue;
        record->BoardSquare->hasPart = true;
        record->BoardSquare->SetAsPlacedOK();
        record->BoardSquare->shipPart = currentShipInitial + std::to_string(i + 1);
    }
    if (SceneObject* model = PlacementModelFor(currentShipInitial)) {
        // An upright model lies along a row, so only a ship along a column is turned.
        if (!LiesAlongRow(shipRotation)) model->transform().SetLocalEulerAngles(kQuarterTurn);
        model->SetActive(true);
        // The model is put on the pointed square, not on the first part's square.
        if (BoardSquareList* pointed = FindSquare(placementSquares, col, row))
            model->transform().SetPosition(pointed->GO->transform().GetPosition());
    }
    // Has to come last, because it replaces the initial, length and anchor used above.
    SelectNextShip();
}

void BoardController::PlaceRandomFleet() {
    for (BoardSquareList& record : placementSquares) {
        record.BoardSquare->hasPart = false;
        record.BoardSquare->shipPart.clear();
        record.BoardSquare->setToBase();
        // A completed fleet has switched these triggers off, and SelectNextShip does not switch
        // them back on.
        if (auto* trigger = record.GO->GetComponent<PointerTrigger>()) trigger->enabled = true;
    }
    for (const PlacementShip& ship : kPlacementShips) {
        (this->*ship.model)->SetActive(false);
        (this->*ship.model)->transform().SetLocalEulerAngles(kUpright);
        (this->*ship.screen)->SetActive(false);
    }
    readyButton->SetActive(false);
    rotateButton->SetActive(true);
    currentShipInitial.clear();
    SelectNextShip();
    // Each ship goes where a manual placement would put it: the pointed square holds its anchor
    // part, so point at the square that puts its first part on the drawn start.
    while (currentShipLength > 0) {
        // Copied because PlaceShip moves on to the next ship and changes currentShipLength.
        const int length = currentShipLength;
        const Placement placement = DrawPlacement(length, [&](int col, int row, int direction) {
            return CheckPlayerCanFit(length, col, row, direction);
        });
        const bool alongRow = placement.direction == kAlongRow;
        shipRotation = alongRow ? 1 : 2;
        // The distance from the first part to the pointed square. At length 5 and anchor 3 it is
        // 2: a start drawn at column 4 means pointing at column 6, and PlaceShip counts back 2 to
        // put part 1 on column 4.
        const int toAnchor = length - shipPart;
        // CheckPlacement is not run here, so the flag that SelectNextShip cleared is raised by
        // hand; the draw has already tested the fit.
        canPlace = true;
        PlaceShip(alongRow ? placement.col + toAnchor : placement.col,
                  alongRow ? placement.row : placement.row + toAnchor);
    }
    // Shown as placed ships, not as the preview of the last one.
    SetPlacementSquaresToBase();
}

void BoardController::UpdatePlayerEventTriggers(bool active) {
    for (BoardSquareList& record : enemnySquares) {
        // Without this, switching on for a new turn could let a square already fired at take the
        // pointer again.
        if (record.BoardSquare->currentStatus != kSquareUntouched) continue;
        if (auto* trigger = record.GO->GetComponent<PointerTrigger>()) trigger->enabled = active;
    }
}

// The fit test sees only ships already written, so the fleet has to be placed one ship at a time.
void BoardController::PlaceEnemyShip(const std::string& shipInitial, int shipLength) {
    const Placement placement = DrawPlacement(shipLength, [&](int col, int row, int direction) {
        return CheckEnemyCanFit(shipLength, col, row, direction);
    });
    SetEnemyPosition(shipInitial, shipLength, placement.col, placement.row, placement.direction);
}

bool BoardController::CheckEnemyCanFit(int shipLength, int col, int row, int direction) {
    return CanFit(enemnySquares, shipLength, col, row, direction);
}

void BoardController::SetEnemyPosition(const std::string& shipInitial, int shipLength, int col,
                                       int row, int direction) {
    WriteShip(enemnySquares, shipInitial, shipLength, col, row, direction);
}

// Writes parts only: unlike PlaceShip, it moves no model and does not advance the ship sequence.
void BoardController::PlacePlayerShip(const std::string& shipInitial, int shipLength) {
    const Placement placement = DrawPlacement(shipLength, [&](int col, int row, int direction) {
        return CheckPlayerCanFit(shipLength, col, row, direction);
    });
    SetPlayerPosition(shipInitial, shipLength, placement.col, placement.row, placement.direction);
}

bool BoardController::CheckPlayerCanFit(int shipLength, int col, int row, int direction) {
    return CanFit(placementSquares, shipLength, col, row, direction);
}

void BoardController::SetPlayerPosition(const std::string& shipInitial, int shipLength, int col,
                                        int row, int direction) {
    WriteShip(placementSquares, shipInitial, shipLength, col, row, direction);
}

void BoardController::BuildEnemyBoard() {
    // Builds the squares first, since the ships are recorded on them.
    enemyScreen->GetComponent<salvo::BuildEnemyBoard>()->BuildGrid();
    for (const ShipKind& ship : kFleet) PlaceEnemyShip(std::string(ship.initial), ship.length);
}

// Clears nothing beforehand, so parts already on the placement grid would stay and the new ships
// would be fitted around them.
void BoardController::BuildPlayerBoard() {
    for (const ShipKind& ship : kFleet) PlacePlayerShip(std::string(ship.initial), ship.length);
}

}  // namespace salvo
