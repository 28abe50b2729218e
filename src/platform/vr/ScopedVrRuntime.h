// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Scene.h"
#include "platform/vr/VrRuntime.h"

namespace salvo {

// Puts a runner's headset runtime in the scene's seam for a run and restores the previous one
// when the run ends, however it ends.
class ScopedVrRuntime {
public:
    ScopedVrRuntime(Scene& scene, VrRuntime* runtime) : scene_(scene), previous_(scene.seams.vr) {
        scene_.seams.vr = runtime;
    }
    ~ScopedVrRuntime() { scene_.seams.vr = previous_; }
    ScopedVrRuntime(const ScopedVrRuntime&) = delete;
    ScopedVrRuntime& operator=(const ScopedVrRuntime&) = delete;

private:
    Scene& scene_;
    VrRuntime* previous_;
};

}  // namespace salvo
