// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/StartOnPath.h"

#include "platform/engine/Animation.h"
#include "platform/engine/SceneObject.h"

namespace salvo {
namespace {
constexpr float kLookTime = 2.0f;
}

void StartOnPath::Start() {
    startPosition = transform().localPosition;
    if (startOnLoad) BeginAnimation();
}

void StartOnPath::BeginAnimation() {
    transform().localPosition = startPosition;
    PathOptions options;
    options.pathName = pathName;
    options.duration = static_cast<float>(duration);
    options.easing = Easing::Linear;
    options.orientToPath = true;
    options.lookTime = kLookTime;
    options.loop = loop;
    Tween::FollowPath(gameObject(), options);
}

}  // namespace salvo
