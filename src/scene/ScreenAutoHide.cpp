// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "scene/ScreenAutoHide.h"

#include "platform/engine/Scene.h"

namespace salvo {

void ScreenAutoHide::Update() {
    const GameClock& clock = scene().Clock();
    // Updates stop while the object is hidden, so a gap in frames means it was shown again.
    if (lastFrame_ == 0 || clock.frameCount > lastFrame_ + 1) shownAt_ = clock.time;
    lastFrame_ = clock.frameCount;
    if (clock.time - shownAt_ >= visibleSeconds) gameObject().SetActive(false);
}

}  // namespace salvo
