// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>

#include "platform/engine/Scene.h"

namespace salvo {

// The layout shared by every grid builder and the network board: one copy of the template per
// square, row by row, (c, r) at ((c - 1) * space, -(r - 1) * space, 0) under the builder's object.
// The bounds and the spacing are read at every step, as the builders' fields may change between
// squares.
inline void LayOutGrid(SceneObject& parent, const Template* square, const int& rows,
                       const int& cols, const float& space,
                       const std::function<void(SceneObject& copy, int col, int row)>& onSquare) {
    float y = 0.0f;
    for (int r = 1; r <= cols; ++r) {
        float x = 0.0f;
        for (int c = 1; c <= rows; ++c) {
            SceneObject& copy = parent.scene().Instantiate(square, &parent.transform());
            onSquare(copy, c, r);
            copy.transform().localPosition = glm::vec3(x, y, 0.0f);
            x += space;
        }
        y -= space;
    }
}

}  // namespace salvo
