// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/web/WebHeadset.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/vr/RefreshRateText.h"
#include "platform/web/WebBindings.h"

namespace salvo {
namespace {

// Runs the game's headset seam in a browser, both as a flat page and inside an immersive session.
// Entering and leaving a session switch one flag, and the other methods choose by it between
// calling the page's script and acting on the page's own view or doing nothing. The foveation
// level is remembered across the switch, while the list of refresh rates lasts only until the
// session is left.
float AmountOf(FoveationLevel level) {
    switch (level) {
        case FoveationLevel::Low:
            return 0.33f;
        case FoveationLevel::Medium:
            return 0.66f;
        case FoveationLevel::High:
            return 1.0f;
        case FoveationLevel::Off:
            break;
    }
    return 0.0f;
}

}  // namespace

void WebHeadset::SetFoveationLevel(FoveationLevel level) {
    // Kept even on the page, where nothing is sent, so that the next session can start with it.
    foveation_ = level;
    if (!immersive_) return;
    if (salvo_web_xr_set_foveation(AmountOf(level)) == 0) {
        Log("WebHeadset: the browser offers no foveated rendering (fixedFoveation); every "
            "level draws the whole view");
        return;
    }
    Log("WebHeadset: foveation level " + std::to_string(static_cast<int>(level)));
}

void WebHeadset::SetRefreshRate(float hertz) {
    if (!immersive_) {
        // As on a desktop: the page's display keeps its own rate.
        if (std::find(rates_.begin(), rates_.end(), hertz) != rates_.end()) currentRate_ = hertz;
        return;
    }
    if (salvo_web_xr_set_frame_rate(hertz) == 0) {
        Log("WebHeadset: the browser offers no display refresh rate " + RefreshRateText(hertz) +
            " (updateTargetFrameRate); the display keeps its own");
        return;
    }
    // Reached only once the browser took the rate; a refused one leaves the reported rate as it
    // was.
    currentRate_ = hertz;
    Log("WebHeadset: display refresh rate " + RefreshRateText(hertz));
}

void WebHeadset::Recenter() {
    if (immersive_) {
        seat_.Recenter();
    } else if (head_ != nullptr) {
        // On the page only the rotation returns to the one saved at attaching; the position is
        // left alone.
        head_->localRotation = headRotation_;
    }
}

void WebHeadset::Pulse(HapticPulse pulse) {
    if (!immersive_) return;
    if (pulse == HapticPulse::Hit)
        salvo_web_xr_pulse(0.9f, 120.0f);
    else if (pulse == HapticPulse::Hover)
        salvo_web_xr_pulse(0.12f, 15.0f);
    else
        salvo_web_xr_pulse(0.4f, 30.0f);
}

void WebHeadset::HandleEvent(const SDL_Event& event) {
    // Key repeats are dropped, so holding Home recentres once.
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return;
    if (event.key.keysym.sym == SDLK_ESCAPE) backPressed_ = true;
    if (event.key.keysym.sym == SDLK_HOME) Recenter();
}

void WebHeadset::AttachHead(Transform* head) {
    head_ = head;
    if (head_ == nullptr) return;
    // The pose at attaching is the one that recentring and leaving a session go back to, so the
    // head should be in its resting place by now.
    headPosition_ = head_->localPosition;
    headRotation_ = head_->localRotation;
}

void WebHeadset::EnterImmersive(std::vector<float> rates, float current) {
    immersive_ = true;
    rates_ = std::move(rates);
    // A current rate of 0 means none was reported: 90 replaces the old value, 0 keeps it.
    if (current > 0.0f) currentRate_ = current;
    std::string list;
    for (float rate : rates_) list += " " + RefreshRateText(rate);
    Log("WebHeadset: immersive session, display refresh rates" +
        (list.empty() ? std::string(" (none)") : list));
    seat_.Reset();
    // Has to come after the immersive flag is set, or the call would return before reaching the
    // browser. Off is skipped, as there is nothing to turn on.
    if (foveation_ != FoveationLevel::Off) SetFoveationLevel(foveation_);
}

void WebHeadset::LeaveImmersive() {
    immersive_ = false;
    // With the list empty, a rate asked for on the page matches nothing, so the 60 set next stays.
    rates_.clear();
    currentRate_ = 60.0f;
    // The page shows the seat's view again, not where the headset last looked from.
    if (head_ != nullptr) {
        head_->localPosition = headPosition_;
        head_->localRotation = headRotation_;
    }
    Log("WebHeadset: back on the page");
}

}  // namespace salvo
