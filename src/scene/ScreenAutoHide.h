// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// Hides its object a fixed time after each time it is shown: the missile-camera screen, which
// the shot effects show but never hide.
class ScreenAutoHide : public Component {
public:
    float visibleSeconds = 4.5f;

    void Update() override;

private:
    double shownAt_ = 0.0;
    unsigned long long lastFrame_ = 0;
};

}  // namespace salvo
