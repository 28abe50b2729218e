// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;

// Swaps a missile object for an explosion object 2.3 s after it starts.
class SAMScreen : public Component {
public:
    SAMScreen();

    SceneObject* explosion = nullptr;
    SceneObject* SAM = nullptr;

    void Start() override;

    void TurnOnExplosion();
};

}  // namespace salvo
