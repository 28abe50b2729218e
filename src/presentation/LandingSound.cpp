// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/LandingSound.h"

#include "platform/engine/Audio.h"
#include "platform/engine/Scene.h"

namespace salvo {

void LandingSound::Start() {
    SceneObject* speaker = scene().FindByName(kSourceName);
    if (auto* source = speaker ? speaker->GetComponent<AudioSource>() : nullptr)
        source->PlayOneShotAt(clip, transform().GetPosition());
}

}  // namespace salvo
