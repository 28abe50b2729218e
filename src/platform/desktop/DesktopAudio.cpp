#include "platform/desktop/DesktopAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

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
// Channels kept for the sources' own plain plays; the rest take the layered one-shots.
constexpr int kOwnChannels = 16;
constexpr int kShotChannels = 32;

int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

DesktopAudio::DesktopAudio(std::string assetDir)
    : assetDir_(assetDir.empty() ? std::string(SALVO_ASSET_DIR) : std::move(assetDir)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(kMixRate, AUDIO_S16SYS, 2, kChunkSamples) != 0) {
        Log(std::string("DesktopAudio: no audio device, running silent (") + SDL_GetError() + ")");
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kOwnChannels + kShotChannels);
    Mix_ReserveChannels(kOwnChannels);
}

DesktopAudio::~DesktopAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string DesktopAudio::ResolveClipPath(const std::string& file) const {
    if (file.empty() || file.front() == '/') return file;
    return assetDir_ + "/" + file;
}

Mix_Chunk* DesktopAudio::ChunkFor(const AudioClip& clip) {
    const std::string path = ResolveClipPath(clip.file);
    const auto found = chunks_.find(path);
    if (found != chunks_.end()) return found->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    // Remembered even when missing, so a bad clip logs once rather than every time it plays.
    if (chunk == nullptr)
        Log("DesktopAudio::ChunkFor: cannot load clip \"" + clip.name + "\" from " + path + ": " +
            Mix_GetError());
    chunks_[path] = chunk;
    return chunk;
}

int DesktopAudio::OwnChannel(const AudioSource& source) {
    const auto found = ownChannels_.find(&source);
    if (found != ownChannels_.end()) return found->second;
    // More sources than reserved channels share them in turn; each still restarts on replay.
    const int channel = nextOwnChannel_++ % kOwnChannels;
    ownChannels_[&source] = channel;
    return channel;
}

void DesktopAudio::Update(Scene& scene) {
    for (AudioSource* source : scene.All<AudioSource>()) {
        std::vector<AudioPlay> plays = source->TakePending();
        const bool stop = source->StopRequested();
        source->ClearStopRequest();
        if (!open_) continue;
        if (stop && ownChannels_.count(source) != 0) Mix_HaltChannel(OwnChannel(*source));
        for (const AudioPlay& play : plays) {
            if (play.clip == nullptr) continue;
            Mix_Chunk* chunk = ChunkFor(*play.clip);
            if (chunk == nullptr) continue;
            if (play.oneShot) {
                const int channel = Mix_PlayChannel(-1, chunk, 0);
                if (channel >= 0) Mix_Volume(channel, MixVolume(source->volume));
            } else {
                const int channel = OwnChannel(*source);
                Mix_Volume(channel, MixVolume(source->volume));
                // Playing on the source's own channel cuts what it played: a restart.
                Mix_PlayChannel(channel, chunk, source->loop ? -1 : 0);
            }
        }
    }
}

}  // namespace salvo
