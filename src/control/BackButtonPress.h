// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

// The back-button panel's return to the main menu: leaves any two-player room and clears boards.
class BackButtonPress : public Component {
public:
    void BeckToMenuPressed();
};

}  // namespace salvo
