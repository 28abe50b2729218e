// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// The surrender button of a two-player match: a 2-second surrender signal to the peer and a
// local loss.
class Surrender : public Component {
public:
    Surrender();

    void ProcessSurrender();
    void TurnOffSurrender();

    static constexpr double kSignalSeconds = 2.0;
};

}  // namespace salvo
