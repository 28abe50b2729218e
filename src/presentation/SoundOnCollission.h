// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class AudioSource;

// Plays its own source's clip when its physics body hits an object tagged "Ground".
class SoundOnCollission : public Component {
public:
    AudioSource* source = nullptr;

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace salvo
