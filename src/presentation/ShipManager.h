// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;

// Holds the parts of a ship model for the scene; it has no behaviour of its own.
class ShipManager : public Component {
public:
    std::vector<SceneObject*> partList;
};

}  // namespace salvo
