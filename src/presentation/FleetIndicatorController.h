// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace salvo {

class MeshRenderer;
class TextMesh;
struct Material;

// The fleet panel: one indicator per part of the player's fleet (base or hit material) and the
// names of the opponent's five ships (green afloat, red sunk).
class FleetIndicatorController : public Component {
public:
    MeshRenderer* T1 = nullptr;
    MeshRenderer* T2 = nullptr;
    MeshRenderer* T3 = nullptr;
    MeshRenderer* T4 = nullptr;
    MeshRenderer* T5 = nullptr;
    MeshRenderer* B1 = nullptr;
    MeshRenderer* B2 = nullptr;
    MeshRenderer* B3 = nullptr;
    MeshRenderer* B4 = nullptr;
    MeshRenderer* C1 = nullptr;
    MeshRenderer* C2 = nullptr;
    MeshRenderer* C3 = nullptr;
    MeshRenderer* S1 = nullptr;
    MeshRenderer* S2 = nullptr;
    MeshRenderer* S3 = nullptr;
    MeshRenderer* D1 = nullptr;
    MeshRenderer* D2 = nullptr;
    Material* baseMaterial = nullptr;
    Material* hitMaterial = nullptr;
    TextMesh* EnemyTransport = nullptr;
    TextMesh* EnemyBattleship = nullptr;
    TextMesh* EnemyCruiser = nullptr;
    TextMesh* EnemySubmarine = nullptr;
    TextMesh* EnemyDestroyer = nullptr;

    // Marks the indicator of a part code ("T1" .. "D2") as hit; any other string changes nothing.
    void UpdateToHit(const std::string& shipPart);
    void SetPlayerFleetIndicatorsToBase();
    // Turns the named ship ("Transport" .. "Destroyer") red; any other string changes nothing.
    void UpdateEnemyShipText(const std::string& shipName);
    void SetEnemyShipTextToBase();

private:
    [[nodiscard]] MeshRenderer* IndicatorFor(const std::string& shipPart) const;
    [[nodiscard]] TextMesh* ShipTextFor(const std::string& shipName) const;
};

}  // namespace salvo
