// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

struct AudioClip;

// Sounds a shot landing when the effect it sits on first appears: the clip plays as a one-shot on
// the scene's one landing source (the object named kSourceName), so the many squares that carry
// one share a single source.
class LandingSound : public Component {
public:
    static constexpr const char* kSourceName = "ShotLandings";

    AudioClip* clip = nullptr;

    void Start() override;
};

}  // namespace salvo
