// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/RotateObject.h"

#include "platform/engine/Transform.h"

namespace salvo {

// The angles are per frame on purpose: the props turn faster when the frame rate is higher.
void RotateObject::Update() {
    if (xRotation) transform().RotateAroundWorldAxis({1.0f, 0.0f, 0.0f}, xSpeed);
    if (yRotation) transform().RotateAroundWorldAxis({0.0f, 1.0f, 0.0f}, ySpeed);
    if (zRotation) transform().RotateAroundWorldAxis({0.0f, 0.0f, 1.0f}, zSpeed);
}

}  // namespace salvo
