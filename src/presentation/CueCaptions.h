// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class AudioSource;
class SceneObject;
class TextMesh;

// Shows the words of each spoken cue on the cue source for as long as the clip sounds, one line
// per cue, oldest first: a player who cannot hear them, or hears two at once, reads them.
class CueCaptions : public Component {
public:
    AudioSource* source = nullptr;
    // Shown while there is a caption, hidden otherwise.
    SceneObject* panel = nullptr;
    TextMesh* text = nullptr;

    void Update() override;

    // What the panel shows now; empty when nothing is spoken.
    [[nodiscard]] const std::string& Shown() const { return shown_; }

private:
    std::string shown_;
    // The captions of the last frame and of this one, newest first: the text is rebuilt only
    // when they differ, so a quiet frame allocates nothing.
    std::vector<const std::string*> shownLines_;
    std::vector<const std::string*> lines_;
};

}  // namespace salvo
