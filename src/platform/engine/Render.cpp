// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Render.h"

#include "platform/engine/Scene.h"

namespace salvo {

void ParticleEffect::Play() { startTime = scene().Clock().time; }

void ParticleEffect::Update() {
    if (startTime < 0.0) Play();
}

}  // namespace salvo
