// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// The quit button.
class ExitGame : public Component {
public:
    void ProcessExitGame();
};

}  // namespace salvo
