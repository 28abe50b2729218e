/*
 * Passes the entry's displayed text to the launcher as the room name, so the label must hold
 * nothing else.
 */
#include "multiplayer/MultiplayerRoomListObject.h"

#include "control/GlobalController.h"
#include "multiplayer/MultiplayerLauncher.h"
#include "platform/engine/Render.h"

namespace salvo {

void MultiplayerRoomListObject::CallConectToLobbyGame() {
    GlobalController::Instance->multiplayerLauncher->ConnectToLobbyGame(roomName->text);
}

}  // namespace salvo
