// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/DesktopVrRuntime.h"

#include <SDL.h>

#include <algorithm>

#include "platform/engine/Transform.h"

namespace salvo {
namespace {
// What SDL reports as 0 Hz means "unknown"; desktops then usually run at 60.
constexpr float kFallbackRate = 60.0f;
}  // namespace

DesktopVrRuntime::DesktopVrRuntime(int displayIndex) {
    // SDL returns a negative count on failure, which skips the loop and leaves the list to the
    // fallback below.
    const int count = SDL_GetNumDisplayModes(displayIndex);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(displayIndex, i, &mode) == 0 && mode.refresh_rate > 0)
            rates_.push_back(static_cast<float>(mode.refresh_rate));
    }
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(displayIndex, &current) == 0 && current.refresh_rate > 0)
        currentRate_ = static_cast<float>(current.refresh_rate);
    else
        currentRate_ = kFallbackRate;
    // Keeps the list from ever being empty.
    if (rates_.empty()) rates_.push_back(currentRate_);
    // std::unique drops only neighbouring duplicates, so sorting comes first. Modes that differ
    // only in resolution repeat their rate: 60, 144, 60 becomes 60, 144.
    std::sort(rates_.begin(), rates_.end());
    rates_.erase(std::unique(rates_.begin(), rates_.end()), rates_.end());
}

void DesktopVrRuntime::SetRefreshRate(float hertz) {
    // The exact float comparison works for values taken from AvailableRefreshRates; a rate not
    // listed leaves the current one unchanged.
    if (std::find(rates_.begin(), rates_.end(), hertz) != rates_.end()) currentRate_ = hertz;
}

void DesktopVrRuntime::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            break;
        case SDL_KEYDOWN:
            // Holding a key down sends repeats, which would otherwise press back or recentre again
            // and again.
            if (event.key.repeat != 0) break;
            if (event.key.keysym.sym == SDLK_ESCAPE) backPressed_ = true;
            // Undoes a right-drag look-around, as the headset's own recentre does.
            if (event.key.keysym.sym == SDLK_HOME) Recenter();
            break;
        default:
            break;
    }
}

void DesktopVrRuntime::AttachHead(Transform* head) {
    head_ = head;
    // Attaching again replaces the remembered view; null detaches the head.
    if (head_ != nullptr) headRotation_ = head_->localRotation;
}

void DesktopVrRuntime::Recenter() {
    // Counted even with no head attached. Only the rotation is restored, not the position.
    ++recenters_;
    if (head_ != nullptr) head_->localRotation = headRotation_;
}

}  // namespace salvo
