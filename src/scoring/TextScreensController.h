// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace salvo {

class GlobalController;
class TextMesh;

// The three in-world status texts of a game: last scoring event, running score, sinkings.
// Colour codes: 1 white, 2 green, 3 red; any other code keeps the panel's colour.
class TextScreensController : public Component {
public:
    GlobalController* globalController = nullptr;
    TextMesh* left1 = nullptr;
    TextMesh* left2 = nullptr;
    TextMesh* right1 = nullptr;

    void Awake() override;

    void SetLeft1Text(const std::string& text, int colour);
    void SetLeft2Text(const std::string& text, int colour);
    void SetRight1Text(const std::string& text, int colour);
    // Shows the score controller's running score on left2, red below 0, white at 0, green above.
    void UpdateScore();

private:
    void UpdateTextColour(TextMesh* text, int colour);
};

}  // namespace salvo
