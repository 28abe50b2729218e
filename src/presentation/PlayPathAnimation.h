// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// Sends its object once along the "SharkPath" at start, facing the way it swims.
class PlayPathAnimation : public Component {
public:
    void Start() override;
};

}  // namespace salvo
