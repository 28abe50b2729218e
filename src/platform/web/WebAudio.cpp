// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/web/WebAudio.h"

#include <utility>
#include <vector>

#include "platform/desktop/DesktopInput.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Render.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/web/WebBindings.h"

namespace salvo {

// Carries the scene's sound to the page once per frame: first the listener's pose, then for each
// source its stop request, its new plays and the position of its own voice. Sources are known to
// the page only by channel numbers handed out here, and a second map remembers which own voices
// are placed in the scene and must be moved along.
WebAudio::WebAudio(std::string assetDir, AudioMix mix)
    : assetDir_(std::move(assetDir)), mix_(mix) {}

int WebAudio::ChannelOf(const AudioSource& source) {
    const auto found = channels_.find(&source);
    if (found != channels_.end()) return found->second;
    // Numbers run 0, 1, 2 in order of first use; they stay unique because entries are never
    // removed.
    const int channel = static_cast<int>(channels_.size());
    channels_.emplace(&source, channel);
    return channel;
}

void WebAudio::Update(Scene& scene) {
    // Without a main camera the listener stays where it was last put, and the sources still play.
    if (const Camera* head = FindMainCamera(scene)) {
        const Hearing ears = HearingOf(head->transform());
        salvo_web_audio_listener(ears.at.x, ears.at.y, ears.at.z, ears.ahead.x, ears.ahead.y,
                                 ears.ahead.z, ears.up.x, ears.up.y, ears.up.z);
    }
    for (AudioSource* source : scene.All<AudioSource>()) {
        std::vector<AudioPlay> plays = source->TakePending();
        // The stop goes out before this frame's plays, so a source stopped and started again
        // within one frame ends up sounding.
        if (source->StopRequested()) salvo_web_audio_stop(ChannelOf(*source));
        source->ClearStopRequest();
        for (const AudioPlay& play : plays) {
            const glm::vec3 at = ToRightHanded(play.at);
            if (play.clip == nullptr || play.clip->file.empty()) continue;
            const std::string path = ClipPath(assetDir_, play.clip->file);
            LogTrace("audio: " + source->gameObject().name + " plays " + play.clip->name +
                     (play.oneShot ? "" : " (restart)"));
            // The source's own volume scaled by its category's share: 0.5 with a mix of 0.8 plays
            // at 0.4.
            const float volume = source->volume * mix_.For(play.clip->category);
            const bool placed = !HeadLocked(*source, *play.clip);
            // 1 placed in the scene; 0 in the middle of the head (speech); 2 wide (a bed).
            const int spread = placed ? 1 : play.clip->category == AudioCategory::Speech ? 0 : 2;
            // One-shots take channel -1 and never loop, whatever the source says, since no channel
            // would be left to stop them by.
            salvo_web_audio_play(path.c_str(), volume, play.oneShot ? -1 : ChannelOf(*source),
                                 !play.oneShot && source->loop ? 1 : 0, spread, at.x, at.y, at.z);
            // One-shots leave this alone: they don't replace the own voice, so they must not
            // change whether it follows the object.
            if (!play.oneShot) placed_[source] = placed;
        }
        // A source's own voice follows its object (the missile in flight).
        if (const auto own = placed_.find(source); own != placed_.end() && own->second) {
            const glm::vec3 at = ToRightHanded(source->transform().GetPosition());
            salvo_web_audio_place(ChannelOf(*source), at.x, at.y, at.z);
        }
    }
}

}  // namespace salvo
