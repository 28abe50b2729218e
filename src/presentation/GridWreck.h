// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;
struct ShipKind;

// Where a sunk ship of the player's stood on the player's grid, a wreck lies in its place: shown
// while the ship's model is hidden and every square of the ship is hit, where the model stood.
class GridWreck : public Component {
public:
    // Away from the player along the grid's depth, in its units: the wreck's face stands behind
    // the hit pins' (the ship's hull spans 0.8 of depth about the pins' depth).
    static constexpr glm::vec3 kSunkIntoTheGrid{0.0f, 0.0f, 0.55f};

    // The ship's model on the player's grid, and the wreck beside it under the same screen.
    SceneObject* ship = nullptr;
    SceneObject* wreck = nullptr;
    // Which ship of the fleet it is.
    const ShipKind* kind = nullptr;

    void Update() override;

private:
    [[nodiscard]] bool Sunk() const;
};

}  // namespace salvo
