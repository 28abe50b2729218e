// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/FPSScript.h"

#include <cmath>
#include <string>

#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

namespace salvo {
namespace {
constexpr float kSmoothing = 0.1f;
}

void FPSScript::Start() {
    updateTime = static_cast<float>(scene().Clock().time) + updateFrequency;
    debugText = gameObject().GetComponent<TextMesh>();
}

void FPSScript::Update() {
    // Moves a tenth of the way towards the newest frame time: from 0.010 s, a 0.020 s frame gives
    // 0.011 s, which reads as 91 fps.
    deltaTime += (scene().Clock().unscaledDeltaTime - deltaTime) * kSmoothing;
    const float clock = static_cast<float>(scene().Clock().time);
    if (clock > updateTime) {
        updateTime = clock + updateFrequency;
        UpdateDisplay();
    }
}

void FPSScript::UpdateDisplay() {
    if (debugText == nullptr) return;
    // A zero frame time would read as infinity; nothing sensible to show yet.
    if (deltaTime <= 0.0f) return;
    const std::string fps =
        std::to_string(static_cast<long long>(std::lround(1.0f / deltaTime))) + " fps";
    // The renderer's counts go above, where the readout's line has room to grow upwards.
    debugText->text = scene().renderFigures.empty() ? fps : scene().renderFigures + "\n" + fps;
}

}  // namespace salvo
