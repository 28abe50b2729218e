// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;

// The private-game tick box beside the create-game button; starts ticked.
class MakePrivateSelection : public Component {
public:
    SceneObject* tick = nullptr;
    bool isTicked = true;

    void ChangeSelection();
};

}  // namespace salvo
