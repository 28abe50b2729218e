// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/DesktopAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

#ifndef SALVO_ASSET_DIR
#define SALVO_ASSET_DIR "assets"
#endif

namespace salvo {
namespace {
// The game's clips are 22050 Hz mono; mixing at that rate avoids resampling every one of them.
constexpr int kMixRate = 22050;
constexpr int kChunkSamples = 1024;
// Channels for the layered one-shots, after the sources' own (kOwnChannels).
constexpr int kShotChannels = 32;

// Every layer goes in 12 dB down, so four clips at full level still add up without the mixer's
// clamp; the limiter gives the level back.
constexpr float kLayerGain = 0.25f;
constexpr float kMakeUpGain = 1.0f / kLayerGain;
constexpr float kCeiling = 0.95f;
// How fast the limiter lets go after a peak, per sample frame (about 80 ms to recover).
constexpr float kRelease = 1.0f / (0.08f * kMixRate);

int MixVolume(float volume) {
    return static_cast<int>(
        std::lround(std::clamp(volume * kLayerGain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// libasound prints its own complaints on stderr (eight lines on a machine with no sound card)
// unless given a handler; SDL opens it at run time, so it is opened here first and told, and the
// one line below says what matters.
void IgnoreAlsa(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    static const bool done = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
        if (alsa == nullptr) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"));
        if (set != nullptr) set(&IgnoreAlsa);
        return true;
    }();
    (void)done;
}

}  // namespace

// Takes the whole mix after SDL_mixer summed it: instant attack, so nothing passes the ceiling.
void DesktopAudio::Limit(void* state, Uint8* stream, int bytes) {
    Limiter& limiter = *static_cast<Limiter*>(state);
    auto* samples = reinterpret_cast<float*>(stream);
    const int channels = limiter.channels;
    const int frames = bytes / static_cast<int>(channels * sizeof(float));
    for (int frame = 0; frame < frames; ++frame) {
        float* sample = samples + channels * frame;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(sample[c]));
        peak *= kMakeUpGain;
        limiter.gain = std::min(1.0f, limiter.gain + kRelease);
        if (peak * limiter.gain > kCeiling) limiter.gain = kCeiling / peak;
        for (int c = 0; c < channels; ++c) sample[c] *= kMakeUpGain * limiter.gain;
    }
}

DesktopAudio::DesktopAudio(std::string assetDir, AudioMix mix)
    : assetDir_(assetDir.empty() ? std::string(SALVO_ASSET_DIR) : std::move(assetDir)), mix_(mix) {
    QuietAlsa();
    // Mixed in floating point: the layers' sum is exact until the limiter has had its say.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(kMixRate, AUDIO_F32SYS, 2, kChunkSamples) != 0) {
        LogNotice(std::string("DesktopAudio: no audio device, running silent (") + SDL_GetError() +
                  ")");
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kOwnChannels + kShotChannels);
    Mix_ReserveChannels(kOwnChannels);
    int rate = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &limiter_.channels);
    if (format == AUDIO_F32SYS && limiter_.channels > 0)
        Mix_SetPostMix(Limit, &limiter_);
    else
        Log("DesktopAudio: the mixer is not in floating point; playing without the limiter");
}

DesktopAudio::~DesktopAudio() {
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string DesktopAudio::ResolveClipPath(const std::string& file) const {
    return ClipPath(assetDir_, file);
}

Mix_Chunk* DesktopAudio::ChunkFor(const AudioClip& clip) {
    const std::string path = ResolveClipPath(clip.file);
    const auto found = chunks_.find(path);
    if (found != chunks_.end()) return found->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    // Remembered even when missing, so a bad clip logs once rather than every time it plays.
    if (chunk == nullptr)
        LogNotice("DesktopAudio::ChunkFor: cannot load clip \"" + clip.name + "\" from " + path +
                  ": " + Mix_GetError());
    chunks_[path] = chunk;
    return chunk;
}

int DesktopAudio::OwnChannel(const AudioSource& source) {
    const auto found = ownChannels_.find(&source);
    if (found != ownChannels_.end() && channelOwners_[found->second] == &source)
        return found->second;
    // A source keeps its channel while nobody else needs it. More sources than reserved
    // channels take a silent one, else one that does not loop: the sea's loop is never cut off.
    int channel = -1;
    for (int c = 0; c < kOwnChannels && channel < 0; ++c)
        if (Mix_Playing(c) == 0) channel = c;
    for (int tries = 0; tries < kOwnChannels && channel < 0; ++tries) {
        const int c = nextOwnChannel_++ % kOwnChannels;
        if (!channelLoops_[c]) channel = c;
    }
    if (channel < 0) channel = nextOwnChannel_++ % kOwnChannels;
    if (const AudioSource* previous = channelOwners_[channel]) ownChannels_.erase(previous);
    channelOwners_[channel] = &source;
    ownChannels_[&source] = channel;
    return channel;
}

void DesktopAudio::Update(Scene& scene) {
    for (AudioSource* source : scene.All<AudioSource>()) {
        std::vector<AudioPlay> plays = source->TakePending();
        const bool stop = source->StopRequested();
        source->ClearStopRequest();
        if (!open_) continue;
        if (const auto own = ownChannels_.find(source); stop && own != ownChannels_.end())
            Mix_HaltChannel(own->second);
        for (const AudioPlay& play : plays) {
            if (play.clip == nullptr) continue;
            Mix_Chunk* chunk = ChunkFor(*play.clip);
            if (chunk == nullptr) continue;
            LogTrace("audio: " + source->gameObject().name + " plays " + play.clip->name +
                     (play.oneShot ? "" : " (restart)"));
            const int volume = MixVolume(source->volume * mix_.For(play.clip->category));
            if (play.oneShot) {
                const int channel = Mix_PlayChannel(-1, chunk, 0);
                if (channel >= 0) Mix_Volume(channel, volume);
            } else {
                const int channel = OwnChannel(*source);
                Mix_Volume(channel, volume);
                channelLoops_[channel] = source->loop;
                // Playing on the source's own channel cuts what it played: a restart.
                Mix_PlayChannel(channel, chunk, source->loop ? -1 : 0);
            }
        }
    }
}

}  // namespace salvo
