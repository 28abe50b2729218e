#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;

// Where a sunk ship of the player's stood on the player's grid, a wreck lies in its place: shown
// while the ship's model is hidden and every square of the ship is hit, where the model stood.
class GridWreck : public Component {
public:
    // The ship's model on the player's grid, and the wreck beside it under the same screen.
    SceneObject* ship = nullptr;
    SceneObject* wreck = nullptr;
    // The ship's letter in the part codes.
    std::string initial;

    void Update() override;

private:
    [[nodiscard]] bool Sunk() const;
};

}  // namespace salvo
