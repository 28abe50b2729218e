// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class TextMesh;

// The frame-rate readout: smooths the frame time and refreshes its text every updateFrequency s.
class FPSScript : public Component {
public:
    float deltaTime = 0.0f;
    TextMesh* debugText = nullptr;
    float updateFrequency = 0.0f;
    float updateTime = 0.0f;

    void Start() override;
    void Update() override;
    void UpdateDisplay();
};

}  // namespace salvo
