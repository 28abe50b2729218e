// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace salvo {

// Moves its object once along a named path at start, from wherever it stands.
class StartGameDecent : public Component {
public:
    std::string pathName;
    int duration = 90;

    void Start() override;
    void BeginAnimation();
};

}  // namespace salvo
