// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/SAMScreen.h"

#include "platform/engine/SceneObject.h"

namespace salvo {

namespace {
// Start sets a timer under the name registered in the constructor, and its callback hides one
// object and shows the other; both pointers must be set by then.
constexpr double kExplosionDelaySeconds = 2.3;
}

SAMScreen::SAMScreen() {
    RegisterInvokable("TurnOnExplosion", [this] { TurnOnExplosion(); });
}

void SAMScreen::Start() { Invoke("TurnOnExplosion", kExplosionDelaySeconds); }

void SAMScreen::TurnOnExplosion() {
    SAM->SetActive(false);
    explosion->SetActive(true);
}

}  // namespace salvo
