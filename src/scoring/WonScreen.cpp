// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "scoring/WonScreen.h"

#include "control/GlobalController.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "scoring/LeaderboardController.h"
#include "scoring/ScoreController.h"

namespace salvo {

// Fills the won screen's score text and then starts the delayed rank query. SetFinalScoreText
// reads the final score without computing it, so CalculateFinalScore has to run first.
void WonScreen::Awake() {
    if (GlobalController* found = FindGlobalController(scene())) globalController = found;
}

std::string WonScreen::FormatFinalScoreText(int score, int difficulty, int finalScore) {
    // Prints the values as given: 1500, 2 and 3000 show as "1500", "x2" and "3000", each under its
    // heading.
    return "Game score\n" + std::to_string(score) + "\n\nDifficulty Multiplier\nx" +
           std::to_string(difficulty) + "\n\nFinal Score\n" + std::to_string(finalScore);
}

void WonScreen::SetFinalScoreText() {
    if (globalController == nullptr) Awake();
    const ScoreController& score = *globalController->score;
    finalScoreText->text =
        FormatFinalScoreText(score.score, globalController->difficulty, score.finalScore);
    globalController->leaderboard->LoadWonRankText();
}

}  // namespace salvo
