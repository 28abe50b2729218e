// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <map>
#include <string>

#include "platform/engine/Audio.h"

struct Mix_Chunk;

namespace salvo {

class Scene;

// Plays the scene's audio sources with SDL2_mixer: one-shots layer on free channels, a plain
// play restarts the source's own channel. Without an audio device it logs one line and is silent.
// Layers are mixed with headroom and the sum passes a peak limiter, so cues that pile up never
// clip; each play is logged at debug level.
class DesktopAudio {
public:
    // Relative clip paths are taken from assetDir; empty means the build's asset folder.
    explicit DesktopAudio(std::string assetDir = {}, AudioMix mix = {});
    ~DesktopAudio();
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    [[nodiscard]] bool Available() const { return open_; }
    // Drains what every source started since the last frame and plays it.
    void Update(Scene& scene);

    // A clip's file as a path to open: relative paths are taken from the asset folder.
    [[nodiscard]] std::string ResolveClipPath(const std::string& file) const;

private:
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    int OwnChannel(const AudioSource& source);

    std::string assetDir_;
    AudioMix mix_;
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    static constexpr int kOwnChannels = 16;
    std::map<const AudioSource*, int> ownChannels_;
    std::array<const AudioSource*, kOwnChannels> channelOwners_{};
    std::array<bool, kOwnChannels> channelLoops_{};
    int nextOwnChannel_ = 0;
    // The limiter's gain, carried from one buffer to the next (the mixer's thread only).
    struct Limiter {
        float gain = 1.0f;
        int channels = 2;
    };
    static void Limit(void* state, unsigned char* stream, int bytes);
    Limiter limiter_;
};

}  // namespace salvo
