// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;
class TextMesh;

// The panel where the player gives the name they play by, typed on its own keyboard with the
// pointer: asked on a first start that has no usable name, and again from the menu's
// "Change name". The program keeps the name and hands it to the online services.
class PlayerNameEntry : public Component {
public:
    static constexpr std::size_t kMaxLength = 32;

    SceneObject* screen = nullptr;
    SceneObject* menuBackdrop = nullptr;
    TextMesh* nameText = nullptr;
    TextMesh* hintText = nullptr;
    // "Playing as ..." on the main menu.
    TextMesh* menuNameText = nullptr;
    // The letter keys' labels, which the case key switches.
    std::vector<TextMesh*> letterLabels;
    // Opens the panel on the first frame, for a start without a usable name.
    bool askOnStart = false;
    // Keeps and applies a chosen name; an error text when it could not be kept.
    std::function<std::optional<std::string>(const std::string&)> onChosen;

    void Update() override;

    void Open();
    // `key` is the key's character; letters follow the case key.
    void Type(char key);
    void Erase();
    void ToggleCase();
    void Done();
    void SetCurrentName(const std::string& name);
    [[nodiscard]] const std::string& CurrentName() const { return current_; }
    [[nodiscard]] const std::string& Typed() const { return typed_; }

private:
    void Show();

    std::string typed_;
    std::string current_;
    bool upper_ = false;
};

}  // namespace salvo
