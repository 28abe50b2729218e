// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/RotateCaustics.h"

#include "platform/engine/Scene.h"

namespace salvo {

void RotateCaustics::Update() {
    // The frame time in seconds read as degrees: one degree per second.
    transform().RotateAroundWorldAxis({0.0f, 1.0f, 0.0f}, scene().Clock().deltaTime);
}

}  // namespace salvo
