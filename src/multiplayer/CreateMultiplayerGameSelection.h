// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class MakePrivateSelection;

// The create-game button: a private game asks for a PIN first, an open one is created at once.
class CreateMultiplayerGameSelection : public Component {
public:
    MakePrivateSelection* privateSelection = nullptr;

    void CreateGame();
};

}  // namespace salvo
