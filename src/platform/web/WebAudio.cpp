// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/web/WebAudio.h"

#include <utility>
#include <vector>

#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/web/WebBindings.h"

namespace salvo {

WebAudio::WebAudio(std::string assetDir, AudioMix mix)
    : assetDir_(std::move(assetDir)), mix_(mix) {}

int WebAudio::ChannelOf(const AudioSource& source) {
    const auto found = channels_.find(&source);
    if (found != channels_.end()) return found->second;
    const int channel = static_cast<int>(channels_.size());
    channels_.emplace(&source, channel);
    return channel;
}

void WebAudio::Update(Scene& scene) {
    for (AudioSource* source : scene.All<AudioSource>()) {
        std::vector<AudioPlay> plays = source->TakePending();
        if (source->StopRequested()) salvo_web_audio_stop(ChannelOf(*source));
        source->ClearStopRequest();
        for (const AudioPlay& play : plays) {
            if (play.clip == nullptr || play.clip->file.empty()) continue;
            const std::string path = ClipPath(assetDir_, play.clip->file);
            LogTrace("audio: " + source->gameObject().name + " plays " + play.clip->name +
                     (play.oneShot ? "" : " (restart)"));
            const float volume = source->volume * mix_.For(play.clip->category);
            salvo_web_audio_play(path.c_str(), volume, play.oneShot ? -1 : ChannelOf(*source),
                                 !play.oneShot && source->loop ? 1 : 0);
        }
    }
}

}  // namespace salvo
