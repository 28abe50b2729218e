// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/services/store/ReplayShelf.h"

namespace salvo {

class SceneObject;
class TextMesh;

// The Replays screen: the kept games, newest first, a page at a time, each with its date, level,
// result, final score and moves, and a button that plays it.
class ReplayList : public Component {
public:
    static constexpr int kRows = 6;

    SceneObject* screen = nullptr;
    SceneObject* menuBackdrop = nullptr;
    std::vector<TextMesh*> rowTexts;
    std::vector<SceneObject*> playButtons;
    TextMesh* pageText = nullptr;
    SceneObject* newerButton = nullptr;
    SceneObject* olderButton = nullptr;

    // Reads the shelf again and shows its first page.
    void Open();
    void NewerPage();
    void OlderPage();
    void PlayRow(int row);

    // One line of the list for a readable replay.
    [[nodiscard]] static std::string Describe(const store::Replay& replay);

private:
    void ShowPage();
    [[nodiscard]] int PageCount() const;

    std::vector<store::ReplayShelf::Entry> entries_;
    int page_ = 0;
};

}  // namespace salvo
