// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Audio.h"

#include <algorithm>

#include "platform/engine/Scene.h"

namespace salvo {
namespace {
// Records the sounds a source starts instead of playing them itself. Each play call makes one
// entry with the clip, the scene time and a place, and adds it to a lasting history and to a
// pending list that TakePending empties. Stop only raises a flag, which stays up until cleared and
// leaves the pending plays alone.
constexpr std::size_t kHistoryLimit = 4096;
}

void AudioSource::Start() {
    if (playOnStart) Play();
}

Hearing HearingOf(const Transform& head) {
    return {ToRightHanded(head.GetPosition()), ToRightHanded(head.Forward()),
            ToRightHanded(head.Up())};
}

void AudioSource::PlayOneShot(const AudioClip* oneShot) {
    if (oneShot) Record(oneShot, true, transform().GetPosition());
}

void AudioSource::PlayOneShotAt(const AudioClip* oneShot, const glm::vec3& at) {
    if (oneShot) Record(oneShot, true, at);
}

void AudioSource::Play() {
    if (clip) Record(clip, false, transform().GetPosition());
}

void AudioSource::Stop() { stopRequested_ = true; }

void AudioSource::Record(const AudioClip* played, bool oneShot, const glm::vec3& at) {
    AudioPlay play{played, scene().Clock().time, oneShot, at};
    // A full history drops its oldest entry, while a full pending list refuses the new one.
    if (history_.size() >= kHistoryLimit) history_.erase(history_.begin());
    history_.push_back(play);
    if (pending_.size() < kHistoryLimit) pending_.push_back(play);
}

int AudioSource::CountPlays(const std::string& clipName) const {
    return static_cast<int>(
        std::count_if(history_.begin(), history_.end(),
                      [&](const AudioPlay& p) { return p.clip && p.clip->name == clipName; }));
}

std::vector<AudioPlay> AudioSource::TakePending() {
    std::vector<AudioPlay> taken;
    // The swap hands over the entries without copying them and leaves the pending list empty, so
    // no play is taken twice.
    taken.swap(pending_);
    return taken;
}

}  // namespace salvo
