// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class TextMesh;

// One entry of the room list; selecting it joins the room it shows.
class MultiplayerRoomListObject : public Component {
public:
    TextMesh* roomName = nullptr;

    void CallConectToLobbyGame();
};

}  // namespace salvo
