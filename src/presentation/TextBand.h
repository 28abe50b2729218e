// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;
class TextMesh;

// A dark band behind a text that comes and goes (status lines): shown only while the text says
// something and sized to it, so that the words read over whatever lies behind them.
class TextBand : public Component {
public:
    TextMesh* text = nullptr;
    // A unit quad, a child of the text's object just behind it.
    SceneObject* band = nullptr;

    void Update() override;
};

}  // namespace salvo
