// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <string_view>

// The words every part of the game shares: the grid, the fleet, what a square holds, the
// computer's levels. Free of the scene, so the lowest folder may use it.
namespace salvo {

// Squares per side; columns and rows count from 1.
inline constexpr int kGridSize = 10;

// What a shot did to a square, as BoardSquare::currentStatus holds it.
inline constexpr int kSquareUntouched = 0;
inline constexpr int kSquareHit = 1;
inline constexpr int kSquareMissed = 2;

// The computer's levels, as GlobalController::difficulty holds them.
inline constexpr int kEasy = 1;
inline constexpr int kRegular = 2;
inline constexpr int kHard = 3;

// "Easy", "Regular" or "Hard", which also names the level's leaderboard; empty for any other
// value.
constexpr std::string_view DifficultyName(int difficulty) {
    switch (difficulty) {
        case kEasy:
            return "Easy";
        case kRegular:
            return "Regular";
        case kHard:
            return "Hard";
        default:
            return {};
    }
}

// One ship of the fleet: its parts are named by its initial and a number from 1 ("T1" .. "T5").
struct ShipKind {
    std::string_view initial;
    std::string_view name;
    int length;
};

// The fleet, in the order it is placed, listed and handled everywhere.
inline constexpr std::array<ShipKind, 5> kFleet{{
    {"T", "Transport", 5},
    {"B", "Battleship", 4},
    {"C", "Cruiser", 3},
    {"S", "Submarine", 3},
    {"D", "Destroyer", 2},
}};

// Squares the whole fleet covers.
inline constexpr int kFleetSquares = [] {
    int squares = 0;
    for (const ShipKind& ship : kFleet) squares += ship.length;
    return squares;
}();

// The ship a part code ("B3") or initial ("B") belongs to, or nullptr.
constexpr const ShipKind* ShipOfPart(std::string_view part) {
    if (part.empty()) return nullptr;
    for (const ShipKind& ship : kFleet)
        if (ship.initial[0] == part[0]) return &ship;
    return nullptr;
}

// Where the ship stands in kFleet, for tables kept in the same order.
constexpr std::size_t FleetIndex(const ShipKind& ship) {
    return static_cast<std::size_t>(&ship - kFleet.data());
}

}  // namespace salvo
