// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Audio.h"

namespace salvo {

class Scene;

// Plays the scene's audio sources through OpenAL Soft, each from where its object is in the
// scene, heard from the main camera (the head): one-shots layer on free voices, a plain play
// restarts the source's own voice, which follows its object. Speech and the ambient bed stay
// with the head. For headphones and headsets the mix goes through OpenAL Soft's head-related
// transfer functions (HRTF), otherwise it is panned between two speakers. OpenAL Soft renders
// into SDL's audio output (its loopback device), so the mix keeps its rules: every layer 12 dB
// down, the sum through a peak limiter that gives the level back, so cues that pile up never
// clip. Without OpenAL or an audio device it logs one line and is silent; each play is logged at
// debug level.
class DesktopAudio {
public:
    enum class Ears { Speakers, Headphones };
    // Device plays through SDL's audio output; Recording renders only when Render() asks.
    enum class Output { Device, Recording };
    struct Options {
        // Relative clip paths are taken from this folder; empty means the build's asset folder.
        std::string assetDir;
        AudioMix mix;
        Ears ears = Ears::Speakers;
        Output output = Output::Device;
    };
    explicit DesktopAudio(std::string assetDir = {}, AudioMix mix = {});
    explicit DesktopAudio(Options options);
    ~DesktopAudio();
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    [[nodiscard]] bool Available() const { return mixer_ != nullptr; }
    // Whether OpenAL Soft renders through HRTF (asked for with Ears::Headphones).
    [[nodiscard]] bool Hrtf() const;
    // Drains what every source started since the last frame and plays it; moves the listener to
    // the main camera and each source's own voice to its object.
    void Update(Scene& scene);
    // A recording's next frames, interleaved left and right, as the listener hears them.
    [[nodiscard]] std::vector<float> Render(int frames);
    // The clips playing now, for tests.
    [[nodiscard]] std::vector<std::string> Playing() const;
    // A clip's file as a path to open: relative paths are taken from the asset folder.
    [[nodiscard]] std::string ResolveClipPath(const std::string& file) const;

private:
    struct Mixer;
    struct Voice;
    enum class Spread { Placed, Centred, Wide };
    unsigned BufferFor(const AudioClip& clip, Spread spread);
    Voice* OwnVoice(const AudioSource& source);
    Voice* FreeShotVoice();
    void Start(Voice& voice, const AudioSource& source, const AudioPlay& play);

    std::string assetDir_;
    AudioMix mix_;
    std::unique_ptr<Mixer> mixer_;
    std::map<std::string, unsigned> buffers_;
    std::vector<Voice> ownVoices_;
    std::vector<Voice> shotVoices_;
    std::map<const AudioSource*, Voice*> ownOf_;
    std::size_t nextOwnVoice_ = 0;
};

}  // namespace salvo
