// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;
struct Template;

// A display-only grid laid out like the game grids when the component starts; the game never
// reads it.
class NetworkBoard : public Component {
public:
    const Template* square = nullptr;
    int rows = 0;
    int cols = 0;
    float space = 1.15f;
    std::vector<SceneObject*> squareList;

    void Start() override;
    void BuildGrid();
};

}  // namespace salvo
