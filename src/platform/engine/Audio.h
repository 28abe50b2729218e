// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/AudioMix.h"
#include "platform/engine/Component.h"

namespace salvo {

struct AudioClip {
    std::string name;
    std::string file;
    float lengthSeconds = 0.0f;
    AudioCategory category = AudioCategory::Effects;
    // The words of a spoken clip, shown as a caption while it plays; empty for other clips.
    std::string caption;
};

// A clip's file as a path to open: relative paths are taken from the asset folder.
[[nodiscard]] inline std::string ClipPath(const std::string& assetDir, const std::string& file) {
    if (file.empty() || file.front() == '/') return file;
    return assetDir + "/" + file;
}

// The scene is left-handed (+z ahead); the sound libraries are right-handed (-z ahead).
[[nodiscard]] inline glm::vec3 ToRightHanded(const glm::vec3& v) { return {v.x, v.y, -v.z}; }

// Where the listener is and which way it faces, in the sound libraries' axes.
struct Hearing {
    glm::vec3 at{0.0f};
    glm::vec3 ahead{0.0f, 0.0f, -1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};
[[nodiscard]] Hearing HearingOf(const Transform& head);

// One sound that was started, as the audio backend plays it and tests observe it.
struct AudioPlay {
    const AudioClip* clip = nullptr;
    double time = 0.0;
    // A one-shot layers over what the source plays; a plain play restarts the source's clip.
    bool oneShot = true;
    // Where the source was when it started (a one-shot sounds from there).
    glm::vec3 at{0.0f};
};

class AudioSource : public Component {
public:
    AudioClip* clip = nullptr;
    float volume = 1.0f;
    bool loop = false;
    bool playOnStart = false;
    // Heard from where its object is; a bed heard everywhere (the sea) is not placed.
    bool placed = true;

    void PlayOneShot(const AudioClip* oneShot);
    // A one-shot heard from a place of the scene rather than from the source's own (one speaker
    // for the cues of many places).
    void PlayOneShotAt(const AudioClip* oneShot, const glm::vec3& at);
    void Play();
    void Stop();
    void Start() override;

    // Everything started on this source, oldest first (bounded).
    [[nodiscard]] const std::vector<AudioPlay>& History() const { return history_; }
    [[nodiscard]] int CountPlays(const std::string& clipName) const;
    // Plays started since the backend last took them.
    std::vector<AudioPlay> TakePending();
    [[nodiscard]] bool StopRequested() const { return stopRequested_; }
    void ClearStopRequest() { stopRequested_ = false; }

private:
    void Record(const AudioClip* played, bool oneShot, const glm::vec3& at);
    std::vector<AudioPlay> history_;
    std::vector<AudioPlay> pending_;
    bool stopRequested_ = false;
};

// Speech and an unplaced source are heard from inside the head, wherever it turns; the rest
// from where it happens in the scene.
[[nodiscard]] inline bool HeadLocked(const AudioSource& source, const AudioClip& clip) {
    return clip.category == AudioCategory::Speech || !source.placed;
}

}  // namespace salvo
