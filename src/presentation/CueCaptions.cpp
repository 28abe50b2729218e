// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "presentation/CueCaptions.h"

#include <vector>

#include "platform/engine/Audio.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

namespace salvo {
namespace {
// No cue is longer; older plays in the history need not be looked at.
constexpr double kLongestCue = 10.0;
}  // namespace

void CueCaptions::Update() {
    if (source == nullptr || text == nullptr) return;
    const double now = scene().Clock().time;
    const std::vector<AudioPlay>& history = source->History();
    lines_.clear();
    for (auto play = history.rbegin(); play != history.rend(); ++play) {
        // Stopping here relies on the history being in time order, newest last.
        if (play->time + kLongestCue < now) break;
        if (play->clip == nullptr || play->clip->caption.empty()) continue;
        // A 2.5 s clip played at 4.0 is captioned until just before 6.5.
        if (now < play->time + play->clip->lengthSeconds) lines_.push_back(&play->clip->caption);
    }
    if (lines_ == shownLines_) return;
    shownLines_ = lines_;
    std::string shown;
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (!shown.empty()) shown += '\n';
        shown += **line;
    }
    // Different clips can carry the same words, so a changed list may still give the same text.
    if (shown == shown_) return;
    shown_ = shown;
    text->text = shown_;
    if (panel != nullptr) panel->SetActive(!shown_.empty());
}

}  // namespace salvo
