// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <map>
#include <string>

#include "platform/engine/AudioMix.h"

namespace salvo {

class Scene;
class AudioSource;

// Plays the scene's audio sources with Web Audio (the page's script), each from where its object
// is, heard from the main camera (the head) through HRTF panners; speech and the ambient bed stay
// with the head. One-shots layer, a plain play restarts the source's own voice, and the sum
// passes a limiter, as on the desktop. Clips
// are read from the packed assets and decoded once.
class WebAudio {
public:
    WebAudio(std::string assetDir, AudioMix mix);
    // Drains what every source started since the last frame and plays it.
    void Update(Scene& scene);

private:
    int ChannelOf(const AudioSource& source);

    std::string assetDir_;
    AudioMix mix_;
    std::map<const AudioSource*, int> channels_;
    // Whether each source's own voice is placed in the scene (and so follows it).
    std::map<const AudioSource*, bool> placed_;
};

}  // namespace salvo
