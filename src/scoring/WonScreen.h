// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace salvo {

class GlobalController;
class TextMesh;

// The single-player won screen: shows the game score, the multiplier and the final score, then
// asks the leaderboards for the player's rank.
class WonScreen : public Component {
public:
    GlobalController* globalController = nullptr;
    TextMesh* finalScoreText = nullptr;

    void Awake() override;

    void SetFinalScoreText();

    // The breakdown as the screen shows it, one value per line.
    [[nodiscard]] static std::string FormatFinalScoreText(int score, int difficulty,
                                                          int finalScore);
};

}  // namespace salvo
