// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "multiplayer/MultiplayerRoomListObject.h"

#include "control/GlobalController.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "platform/engine/Render.h"

namespace salvo {

void MultiplayerRoomListObject::CallConectToLobbyGame() {
    GlobalController::Instance->multiplayerLauncher->ConnectToLobbyGame(roomName->text);
}

}  // namespace salvo
