// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/StartGameDecent.h"

#include "platform/engine/Animation.h"
#include "platform/engine/SceneObject.h"

namespace salvo {

// Runs the path tween once at start; BeginAnimation is also public, so other code can launch the
// same movement by calling it.
void StartGameDecent::Start() { BeginAnimation(); }

void StartGameDecent::BeginAnimation() {
    PathOptions options;
    options.pathName = pathName;
    options.duration = static_cast<float>(duration);
    options.easing = Easing::Linear;
    // The tween is told not to turn the object along the path.
    options.orientToPath = false;
    options.loop = false;
    Tween::FollowPath(gameObject(), options);
}

}  // namespace salvo
