// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "scoring/TextScreensController.h"

#include <string>

#include "control/GlobalController.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "scoring/ScoreController.h"

namespace salvo {

namespace {

constexpr int kWhite = 1;
constexpr int kGreen = 2;
constexpr int kRed = 3;

}  // namespace

void TextScreensController::Awake() {
    // A lookup that finds nothing leaves a reference set earlier in place.
    if (GlobalController* found = FindGlobalController(scene())) globalController = found;
}

void TextScreensController::SetLeft1Text(const std::string& text, int colour) {
    left1->text = text;
    UpdateTextColour(left1, colour);
}

void TextScreensController::SetLeft2Text(const std::string& text, int colour) {
    left2->text = text;
    UpdateTextColour(left2, colour);
}

void TextScreensController::SetRight1Text(const std::string& text, int colour) {
    right1->text = text;
    UpdateTextColour(right1, colour);
}

void TextScreensController::UpdateScore() {
    if (globalController == nullptr) Awake();
    const int score = globalController->score->score;
    // A self-play run has no player: the computer's hits on a fleet nobody placed would count
    // down a score that belongs to no one. It is kept, not shown.
    if (globalController->testmode) {
        // Clearing the text, and not just returning, also removes a score shown before test mode
        // was switched on.
        left2->text.clear();
        return;
    }
    left2->text = std::to_string(score);
    // Exactly one of the three conditions holds for a score: -50 turns red, 0 white and 100 green.
    if (score < 0) UpdateTextColour(left2, kRed);
    if (score == 0) UpdateTextColour(left2, kWhite);
    if (score > 0) UpdateTextColour(left2, kGreen);
}

void TextScreensController::UpdateTextColour(TextMesh* text, int colour) {
    switch (colour) {
        case kWhite:
            text->color = {1.0f, 1.0f, 1.0f, 1.0f};
            break;
        case kGreen:
            text->color = {0.0f, 1.0f, 0.0f, 1.0f};
            break;
        case kRed:
            text->color = {1.0f, 0.0f, 0.0f, 1.0f};
            break;
        default:
            break;
    }
}

}  // namespace salvo
