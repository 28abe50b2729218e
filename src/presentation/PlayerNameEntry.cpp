// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/PlayerNameEntry.h"

#include <cctype>

#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/SceneObject.h"
#include "presentation/ScreenController.h"

namespace salvo {

namespace {
constexpr const char* kHint = "Letters, digits and spaces; up to 32";

char InCase(char c, bool upper) {
    const auto byte = static_cast<unsigned char>(c);
    return static_cast<char>(upper ? std::toupper(byte) : std::tolower(byte));
}
}  // namespace

void PlayerNameEntry::Update() {
    // Not in Start: the screens open the main menu there, which would hide the panel again.
    if (!askOnStart) return;
    askOnStart = false;
    Open();
}

void PlayerNameEntry::Open() {
    typed_ = current_;
    if (hintText) hintText->text = kHint;
    if (ScreenController::Instance) ScreenController::Instance->TurnOffAllScreens();
    if (menuBackdrop) menuBackdrop->SetActive(true);
    if (screen) screen->SetActive(true);
    Show();
}

void PlayerNameEntry::Type(char key) {
    if (typed_.size() >= kMaxLength) return;
    // A name does not start with a space, nor has two in a row.
    if (key == ' ' && (typed_.empty() || typed_.back() == ' ')) return;
    typed_ += InCase(key, upper_);
    Show();
}

void PlayerNameEntry::Erase() {
    if (!typed_.empty()) typed_.pop_back();
    Show();
}

void PlayerNameEntry::ToggleCase() {
    upper_ = !upper_;
    for (TextMesh* label : letterLabels) {
        if (!label) continue;
        for (char& c : label->text) c = InCase(c, upper_);
    }
}

void PlayerNameEntry::Done() {
    while (!typed_.empty() && typed_.back() == ' ') typed_.pop_back();
    if (typed_.empty()) {
        if (hintText) hintText->text = "Type a name first";
        Show();
        return;
    }
    if (onChosen) {
        if (const std::optional<std::string> error = onChosen(typed_)) {
            if (hintText) hintText->text = *error;
            return;
        }
    }
    Log("PlayerNameEntry: the player is " + typed_);
    SetCurrentName(typed_);
    if (ScreenController::Instance) ScreenController::Instance->BackToMain();
}

void PlayerNameEntry::SetCurrentName(const std::string& name) {
    current_ = name;
    if (menuNameText) menuNameText->text = name.empty() ? "" : "Playing as " + name;
}

void PlayerNameEntry::Show() {
    // The caret shows where the next key goes.
    if (nameText) nameText->text = typed_ + "_";
}

}  // namespace salvo
