// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/GridWreck.h"

#include <array>

#include "board/BoardController.h"
#include "board/BoardSquare.h"
#include "control/GlobalController.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "rules/GameRules.h"

namespace salvo {

namespace {

// Parts and hit parts of each ship on the player's grid, counted once a frame for the five
// wrecks that ask every frame.
struct FleetTally {
    // These three say which scene, board and frame the counts belong to; a change in one of them
    // forces a recount.
    unsigned long long scene = 0;
    unsigned long long board = 0;
    unsigned long long frame = 0;
    std::array<int, kFleet.size()> parts{};
    std::array<int, kFleet.size()> hits{};
};

const FleetTally& TallyFleet(const Scene& scene, const BoardController& board) {
    // One tally per thread, returned by reference, so a later call with another key overwrites
    // what an earlier caller holds. Squares hit after the frame's first count show up in the next
    // frame.
    thread_local FleetTally tally;
    const unsigned long long frame = scene.Clock().frameCount;
    const unsigned long long boardId = board.gameObject().Id();
    if (tally.scene == scene.Serial() && tally.board == boardId && tally.frame == frame)
        return tally;
    tally = {scene.Serial(), boardId, frame, {}, {}};
    for (const auto& record : board.playerSquares) {
        const BoardSquare* square = record.BoardSquare;
        const ShipKind* ship = square != nullptr ? ShipOfPart(square->shipPart) : nullptr;
        if (ship == nullptr) continue;
        tally.parts[FleetIndex(*ship)] += 1;
        if (square->currentStatus == kSquareHit) tally.hits[FleetIndex(*ship)] += 1;
    }
    return tally;
}

}  // namespace

// Needs kind to be set; Update checks that first.
bool GridWreck::Sunk() const {
    const GlobalController* global = GlobalController::Instance;
    if (global == nullptr || global->boardController == nullptr) return false;
    const FleetTally& tally = TallyFleet(scene(), *global->boardController);
    const std::size_t index = FleetIndex(*kind);
    // Without the first test a ship with no parts on the board would count as sunk, since 0 equals
    // 0. With 3 parts and 2 hits it is still afloat.
    return tally.parts[index] > 0 && tally.hits[index] == tally.parts[index];
}

void GridWreck::Update() {
    if (ship == nullptr || wreck == nullptr || kind == nullptr) return;
    const bool show = !ship->activeSelf() && Sunk();
    if (show == wreck->activeSelf()) return;
    if (show) {
        // Sunk into the grid, behind the hit marks the player counted on it.
        wreck->transform().localPosition = ship->transform().localPosition + kSunkIntoTheGrid;
        wreck->transform().localRotation = ship->transform().localRotation;
    }
    wreck->SetActive(show);
}

}  // namespace salvo
