// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/DesktopAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include "platform/desktop/DesktopInput.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

#ifndef SALVO_ASSET_DIR
#define SALVO_ASSET_DIR "assets"
#endif

namespace salvo {
namespace {

// The rate OpenAL Soft's own HRTF data is made for.
constexpr int kMixRate = 44100;
constexpr int kChunkFrames = 1024;
constexpr int kOwnVoices = 16;
constexpr int kShotVoices = 32;
// Every layer goes in 12 dB down, so four clips at full level still add up without a clamp; the
// limiter gives the level back.
constexpr float kLayerGain = 0.25f;
constexpr float kMakeUpGain = 1.0f / kLayerGain;
constexpr float kCeiling = 0.95f;
// How fast the limiter lets go after a peak, per sample frame (about 80 ms to recover).
constexpr float kRelease = 1.0f / (0.08f * kMixRate);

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

// OpenAL Soft's loopback device: it mixes only when asked, which the audio thread does.
struct DesktopAudio::Mixer {
    LPALCRENDERSAMPLESSOFT render = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    SDL_AudioDeviceID output = 0;
    // The limiter's gain, carried from one buffer to the next.
    float gain = 1.0f;

    // Mixes frames into out (stereo floats) and limits them: instant attack, so nothing passes
    // the ceiling.
    void Mix(float* out, int frames) {
        render(device, out, frames);
        for (int frame = 0; frame < frames; ++frame) {
            float* sample = out + 2 * frame;
            const float peak = std::max(std::fabs(sample[0]), std::fabs(sample[1])) * kMakeUpGain;
            gain = std::min(1.0f, gain + kRelease);
            if (peak * gain > kCeiling) gain = kCeiling / peak;
            sample[0] *= kMakeUpGain * gain;
            sample[1] *= kMakeUpGain * gain;
        }
    }

    static void Pull(void* self, Uint8* stream, int bytes) {
        static_cast<Mixer*>(self)->Mix(reinterpret_cast<float*>(stream),
                                       bytes / static_cast<int>(2 * sizeof(float)));
    }

    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    ~Mixer() {
        if (output != 0) SDL_CloseAudioDevice(output);
        if (context != nullptr) {
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr) alcCloseDevice(device);
    }
};

struct DesktopAudio::Voice {
    ALuint source = 0;
    const AudioSource* owner = nullptr;
    const AudioClip* clip = nullptr;
    bool loops = false;
    bool headLocked = false;

    [[nodiscard]] bool PlayingNow() const {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
};

DesktopAudio::DesktopAudio(std::string assetDir, AudioMix mix)
    : DesktopAudio(Options{std::move(assetDir), mix}) {}

DesktopAudio::DesktopAudio(Options options)
    : assetDir_(options.assetDir.empty() ? std::string(SALVO_ASSET_DIR)
                                         : std::move(options.assetDir)),
      mix_(options.mix) {
    auto mixer = std::make_unique<Mixer>();
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    mixer->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || mixer->render == nullptr ||
        (mixer->device = open(nullptr)) == nullptr) {
        LogNotice("DesktopAudio: OpenAL Soft has no loopback device; running silent");
        return;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kMixRate,
                                 ALC_HRTF_SOFT,
                                 options.ears == Ears::Headphones ? ALC_TRUE : ALC_FALSE,
                                 // The limiter is ours, after the make-up gain.
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    mixer->context = alcCreateContext(mixer->device, attributes);
    if (mixer->context == nullptr) {
        LogNotice("DesktopAudio: OpenAL Soft refused a stereo float mix; running silent");
        return;
    }
    mixer->MakeCurrent();
    // Where a sound comes from, not how far: the volumes stay the mix's.
    alDistanceModel(AL_NONE);
    for (int i = 0; i < kOwnVoices + kShotVoices; ++i) {
        Voice voice;
        alGenSources(1, &voice.source);
        if (alGetError() != AL_NO_ERROR) break;
        (i < kOwnVoices ? ownVoices_ : shotVoices_).push_back(voice);
    }

    if (options.output == Output::Device) {
        QuietAlsa();
        SDL_AudioSpec wanted{};
        wanted.freq = kMixRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = kChunkFrames;
        wanted.callback = &Mixer::Pull;
        wanted.userdata = mixer.get();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            (mixer->output = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0)) == 0) {
            LogNotice(std::string("DesktopAudio: no audio device, running silent (") +
                      SDL_GetError() + ")");
            return;
        }
        SDL_PauseAudioDevice(mixer->output, 0);
    }
    mixer_ = std::move(mixer);
    Log(std::string("DesktopAudio: ") +
        (Hrtf() ? "head-related transfer functions (headphones)" : "stereo panning (speakers)"));
}

DesktopAudio::~DesktopAudio() {
    if (!mixer_) return;
    // The audio thread stops before the voices and buffers it mixes go.
    const bool device = mixer_->output != 0;
    if (device) SDL_CloseAudioDevice(mixer_->output);
    mixer_->output = 0;
    mixer_->MakeCurrent();
    for (std::vector<Voice>* voices : {&ownVoices_, &shotVoices_})
        for (Voice& voice : *voices) {
            alSourceStop(voice.source);
            alDeleteSources(1, &voice.source);
        }
    for (const auto& [path, buffer] : buffers_)
        if (buffer != 0) alDeleteBuffers(1, &buffer);
    mixer_.reset();
    if (device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool DesktopAudio::Hrtf() const {
    if (!mixer_) return false;
    ALCint status = ALC_FALSE;
    alcGetIntegerv(mixer_->device, ALC_HRTF_SOFT, 1, &status);
    return status == ALC_TRUE;
}

std::string DesktopAudio::ResolveClipPath(const std::string& file) const {
    return ClipPath(assetDir_, file);
}

// A clip as OpenAL plays it: mono where it is placed in the scene; played straight to the two
// channels where it stays with the head, the same on both (speech, in the middle) or, for a bed
// heard everywhere, with one side a moment behind the other, which sounds wide.
unsigned DesktopAudio::BufferFor(const AudioClip& clip, Spread spread) {
    const bool headLocked = spread != Spread::Placed;
    const std::string path = ResolveClipPath(clip.file);
    const std::string key = path + (spread == Spread::Centred ? "#centred"
                                    : spread == Spread::Wide  ? "#wide"
                                                              : "");
    if (const auto found = buffers_.find(key); found != buffers_.end()) return found->second;
    // Remembered even when missing, so a bad clip logs once rather than every time it plays.
    unsigned& buffer = buffers_[key];
    SDL_AudioSpec clipFormat{};
    Uint8* bytes = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &clipFormat, &bytes, &length) == nullptr) {
        LogNotice("DesktopAudio::BufferFor: cannot load clip \"" + clip.name + "\" from " + path +
                  ": " + SDL_GetError());
        return buffer;
    }
    SDL_AudioCVT convert;
    const int channels = headLocked ? 2 : 1;
    std::vector<Uint8> samples;
    if (SDL_BuildAudioCVT(&convert, clipFormat.format, clipFormat.channels, clipFormat.freq,
                          AUDIO_S16SYS, static_cast<Uint8>(channels), clipFormat.freq) >= 0) {
        samples.resize(static_cast<std::size_t>(length) * std::max(1, convert.len_mult));
        std::copy_n(bytes, length, samples.begin());
        convert.buf = samples.data();
        convert.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&convert) == 0)
            samples.resize(static_cast<std::size_t>(convert.len_cvt));
        else
            samples.clear();
    }
    SDL_FreeWAV(bytes);
    if (samples.empty()) {
        LogNotice("DesktopAudio::BufferFor: cannot convert clip \"" + clip.name + "\"");
        return buffer;
    }
    if (spread == Spread::Wide) {
        // The right side 15 ms behind, round the clip's end so that a loop stays seamless.
        auto* frames = reinterpret_cast<Sint16*>(samples.data());
        const std::size_t count = samples.size() / (2 * sizeof(Sint16));
        const std::size_t delay = static_cast<std::size_t>(clipFormat.freq) * 15 / 1000;
        if (count > delay) {
            std::vector<Sint16> left(count);
            for (std::size_t i = 0; i < count; ++i) left[i] = frames[2 * i];
            for (std::size_t i = 0; i < count; ++i)
                frames[2 * i + 1] = left[(i + count - delay) % count];
        }
    }
    alGenBuffers(1, &buffer);
    alBufferData(buffer, headLocked ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size()), clipFormat.freq);
    if (alGetError() != AL_NO_ERROR) {
        LogNotice("DesktopAudio::BufferFor: OpenAL refused clip \"" + clip.name + "\"");
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    return buffer;
}

DesktopAudio::Voice* DesktopAudio::OwnVoice(const AudioSource& source) {
    if (const auto found = ownOf_.find(&source); found != ownOf_.end()) return found->second;
    // A source keeps its voice while nobody else needs it. More sources than voices take a
    // silent one, else one that does not loop: the sea's loop is never cut off.
    Voice* voice = nullptr;
    for (Voice& candidate : ownVoices_)
        if (voice == nullptr && !candidate.PlayingNow()) voice = &candidate;
    for (std::size_t tries = 0; tries < ownVoices_.size() && voice == nullptr; ++tries) {
        Voice& candidate = ownVoices_[nextOwnVoice_++ % ownVoices_.size()];
        if (!candidate.loops) voice = &candidate;
    }
    if (voice == nullptr) voice = &ownVoices_[nextOwnVoice_++ % ownVoices_.size()];
    if (voice->owner != nullptr) ownOf_.erase(voice->owner);
    voice->owner = &source;
    ownOf_[&source] = voice;
    return voice;
}

DesktopAudio::Voice* DesktopAudio::FreeShotVoice() {
    for (Voice& voice : shotVoices_)
        if (!voice.PlayingNow()) return &voice;
    return nullptr;
}

void DesktopAudio::Start(Voice& voice, const AudioSource& source, const AudioPlay& play) {
    const bool headLocked = HeadLocked(source, *play.clip);
    const Spread spread = !headLocked                                      ? Spread::Placed
                          : play.clip->category == AudioCategory::Speech ? Spread::Centred
                                                                          : Spread::Wide;
    const unsigned buffer = BufferFor(*play.clip, spread);
    if (buffer == 0) return;
    LogTrace("audio: " + source.gameObject().name + " plays " + play.clip->name +
             (play.oneShot ? "" : " (restart)"));
    voice.clip = play.clip;
    voice.headLocked = headLocked;
    voice.loops = !play.oneShot && source.loop;
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(voice.source, AL_GAIN,
              std::clamp(source.volume * mix_.For(play.clip->category) * kLayerGain, 0.0f, 1.0f));
    alSourcei(voice.source, AL_LOOPING, voice.loops ? AL_TRUE : AL_FALSE);
    alSourcei(voice.source, AL_SOURCE_RELATIVE, headLocked ? AL_TRUE : AL_FALSE);
    alSourcei(voice.source, AL_DIRECT_CHANNELS_SOFT, headLocked ? AL_TRUE : AL_FALSE);
    const glm::vec3 at = headLocked ? glm::vec3(0.0f) : ToRightHanded(play.at);
    alSource3f(voice.source, AL_POSITION, at.x, at.y, at.z);
    alSourcePlay(voice.source);
}

void DesktopAudio::Update(Scene& scene) {
    const auto sources = scene.All<AudioSource>();
    if (!mixer_) {
        for (AudioSource* source : sources) {
            (void)source->TakePending();
            source->ClearStopRequest();
        }
        return;
    }
    mixer_->MakeCurrent();
    if (const Camera* head = FindMainCamera(scene)) {
        const Hearing ears = HearingOf(head->transform());
        const float orientation[] = {ears.ahead.x, ears.ahead.y, ears.ahead.z,
                                     ears.up.x,    ears.up.y,    ears.up.z};
        alListener3f(AL_POSITION, ears.at.x, ears.at.y, ears.at.z);
        alListenerfv(AL_ORIENTATION, orientation);
    }
    std::set<const AudioSource*> alive;
    for (const AudioSource* source : sources) alive.insert(source);
    // A voice whose object is gone plays out where it last was.
    for (auto it = ownOf_.begin(); it != ownOf_.end();) {
        if (alive.count(it->first) != 0) {
            ++it;
            continue;
        }
        it->second->owner = nullptr;
        it = ownOf_.erase(it);
    }
    for (AudioSource* source : sources) {
        std::vector<AudioPlay> plays = source->TakePending();
        const bool stop = source->StopRequested();
        source->ClearStopRequest();
        const auto own = ownOf_.find(source);
        if (stop && own != ownOf_.end()) alSourceStop(own->second->source);
        for (const AudioPlay& play : plays) {
            if (play.clip == nullptr) continue;
            Voice* voice = play.oneShot ? FreeShotVoice() : OwnVoice(*source);
            if (voice != nullptr) Start(*voice, *source, play);
        }
        // A source's own voice follows its object (the missile in flight).
        if (const auto moving = ownOf_.find(source);
            moving != ownOf_.end() && !moving->second->headLocked) {
            const glm::vec3 at = ToRightHanded(source->transform().GetPosition());
            alSource3f(moving->second->source, AL_POSITION, at.x, at.y, at.z);
        }
    }
}

std::vector<float> DesktopAudio::Render(int frames) {
    std::vector<float> samples(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    if (mixer_ && mixer_->output == 0 && frames > 0) mixer_->Mix(samples.data(), frames);
    return samples;
}

std::vector<std::string> DesktopAudio::Playing() const {
    std::vector<std::string> names;
    if (!mixer_) return names;
    mixer_->MakeCurrent();
    for (const std::vector<Voice>* voices : {&ownVoices_, &shotVoices_})
        for (const Voice& voice : *voices)
            if (voice.clip != nullptr && voice.PlayingNow()) names.push_back(voice.clip->name);
    return names;
}

}  // namespace salvo
