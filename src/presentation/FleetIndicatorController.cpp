// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/FleetIndicatorController.h"

#include <array>

#include "platform/engine/Render.h"
#include "rules/GameRules.h"

namespace salvo {

namespace {

// Recolours the fleet panel as ships are hit and sunk. Two lookups turn a part code or ship name
// into its scene object, and the update methods change that object's material or colour. The
// changes last until the matching reset method is called; unset pointers are skipped throughout.
constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

MeshRenderer* FleetIndicatorController::IndicatorFor(const std::string& shipPart) const {
    // Built on each call from the current member pointers, so indicators assigned later are still
    // found.
    const std::pair<const char*, MeshRenderer*> indicators[] = {
        {"T1", T1}, {"T2", T2}, {"T3", T3}, {"T4", T4}, {"T5", T5}, {"B1", B1},
        {"B2", B2}, {"B3", B3}, {"B4", B4}, {"C1", C1}, {"C2", C2}, {"C3", C3},
        {"S1", S1}, {"S2", S2}, {"S3", S3}, {"D1", D1}, {"D2", D2}};
    for (const auto& [code, indicator] : indicators)
        if (shipPart == code) return indicator;
    return nullptr;
}

TextMesh* FleetIndicatorController::ShipTextFor(const std::string& shipName) const {
    // The order must follow FleetIndex, since the name is matched in kFleet and its index picks
    // the text here; a different order would turn the wrong ship red.
    const std::array<TextMesh*, kFleet.size()> texts = {
        EnemyTransport, EnemyBattleship, EnemyCruiser, EnemySubmarine, EnemyDestroyer};
    for (const ShipKind& ship : kFleet)
        if (shipName == ship.name) return texts[FleetIndex(ship)];
    return nullptr;
}

void FleetIndicatorController::UpdateToHit(const std::string& shipPart) {
    // Null covers both an unknown code and an indicator that was not assigned.
    if (MeshRenderer* indicator = IndicatorFor(shipPart)) indicator->material = hitMaterial;
}

void FleetIndicatorController::SetPlayerFleetIndicatorsToBase() {
    // This list must name the same indicators as the table in IndicatorFor, or one left out would
    // stay marked as hit after a reset.
    for (MeshRenderer* indicator :
         {T1, T2, T3, T4, T5, B1, B2, B3, B4, C1, C2, C3, S1, S2, S3, D1, D2})
        if (indicator != nullptr) indicator->material = baseMaterial;
}

void FleetIndicatorController::UpdateEnemyShipText(const std::string& shipName) {
    if (TextMesh* text = ShipTextFor(shipName)) text->color = kRed;
}

void FleetIndicatorController::SetEnemyShipTextToBase() {
    for (TextMesh* text :
         {EnemyTransport, EnemyBattleship, EnemyCruiser, EnemySubmarine, EnemyDestroyer})
        if (text != nullptr) text->color = kGreen;
}

}  // namespace salvo
