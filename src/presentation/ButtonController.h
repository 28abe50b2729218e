// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneSlot.h"

namespace salvo {

class SceneObject;

// Holds the two in-match buttons of a two-player game for the other controllers.
class ButtonController : public Component {
public:
    static inline SceneSlot<ButtonController> Instance;
    SceneObject* surrender = nullptr;
    SceneObject* leaveGame = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace salvo
