// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;

// Shows the in-game side panels only where they mean something: they are up while any of
// `shownWith` is up (or, with `shownWith` empty, always) and none of `hiddenWith` is. Lives on an
// object that stays active, so it keeps watching while its panels are hidden.
class GameHud : public Component {
public:
    std::vector<SceneObject*> panels;
    std::vector<SceneObject*> shownWith;
    std::vector<SceneObject*> hiddenWith;

    void Update() override;
};

}  // namespace salvo
