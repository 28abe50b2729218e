// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/PlayPathAnimation.h"

#include "platform/engine/Animation.h"
#include "platform/engine/SceneObject.h"

namespace salvo {
namespace {
// Starts one 30-second run along a fixed path when the component starts; the tween then carries
// the movement, so no per-frame code is needed here.
constexpr const char* kPathName = "SharkPath";
constexpr float kDuration = 30.0f;
}  // namespace

void PlayPathAnimation::Start() {
    PathOptions options;
    options.pathName = kPathName;
    options.duration = kDuration;
    options.easing = Easing::Linear;
    options.orientToPath = true;
    options.loop = false;
    Tween::FollowPath(gameObject(), options);
}

}  // namespace salvo
