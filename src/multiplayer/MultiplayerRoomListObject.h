// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;
class TextMesh;

// One entry of the room list; selecting it joins the room it shows, or watches a room whose
// match is under way.
class MultiplayerRoomListObject : public Component {
public:
    // The room's name, which a join asks for.
    TextMesh* roomName = nullptr;
    // What the player reads: the name, marked when its owner has not proven it.
    TextMesh* shownName = nullptr;
    SceneObject* checkMark = nullptr;

    bool watch = false;

    void CallConectToLobbyGame();
    void Show(const std::string& name, bool ownerVerified, bool watchOnly = false);
};

}  // namespace salvo
