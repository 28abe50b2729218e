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
    KeepStartPosition();
    if (startOnLoad) BeginAnimation();
}

// Another component may begin the animation in the first frame, before this one's Start: the
// place it was made at is its start all the same (not the origin, which is the player's head).
void StartOnPath::KeepStartPosition() {
    if (startKept_) return;
    startPosition = transform().localPosition;
    startKept_ = true;
}

void StartOnPath::BeginAnimation() {
    KeepStartPosition();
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
