// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// Turns the water caustics about the vertical axis at one degree per second.
class RotateCaustics : public Component {
public:
    void Update() override;
};

}  // namespace salvo
