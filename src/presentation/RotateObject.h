// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// Turns a prop about the chosen world axes by a fixed angle per frame.
class RotateObject : public Component {
public:
    bool xRotation = false;
    bool yRotation = false;
    bool zRotation = false;
    float xSpeed = 0.0f;
    float ySpeed = 0.0f;
    float zSpeed = 0.0f;

    void Update() override;
};

}  // namespace salvo
