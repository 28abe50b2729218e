// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <vector>

#include "platform/vr/VrRuntime.h"
#include "platform/xr/XrMath.h"

union SDL_Event;

namespace salvo {

class Transform;

// The headset runtime of the browser build. On the flat page it is the desktop's: Escape is the
// controller's back button and Home restores the seated view. In an immersive session the
// squeeze is the back button, the session's frame rates are the refresh rates and foveation is
// the WebXR layer's, each where the browser offers it.
class WebHeadset : public VrRuntime {
public:
    void SetFoveationLevel(FoveationLevel level) override;
    [[nodiscard]] FoveationLevel GetFoveationLevel() const override { return foveation_; }
    [[nodiscard]] std::vector<float> AvailableRefreshRates() const override { return rates_; }
    [[nodiscard]] float CurrentRefreshRate() const override { return currentRate_; }
    void SetRefreshRate(float hertz) override;
    [[nodiscard]] bool BackButtonPressed() const override { return backPressed_; }
    void Recenter() override;
    // A page cannot close itself: quitting ends the immersive session, if any, and the game.
    void Quit() override { quit_ = true; }
    [[nodiscard]] bool QuitRequested() const override { return quit_; }
    // WebXR draws no pointer of its own; the flat page has the mouse.
    [[nodiscard]] bool IsDevelopmentRun() const override { return true; }
    void Pulse(HapticPulse pulse) override;

    // The runner's side, once per frame: the back button counts only in the frame it went down.
    void BeginFrame(bool backPressed) { backPressed_ = backPressed; }
    void HandleEvent(const SDL_Event& event);
    void AttachHead(Transform* head);
    // An immersive session began (with the frame rates it offers and its current one) or ended.
    void EnterImmersive(std::vector<float> rates, float current);
    void LeaveImmersive();
    [[nodiscard]] bool Immersive() const { return immersive_; }
    [[nodiscard]] XrSeat& Seat() { return seat_; }

private:
    std::vector<float> rates_;
    float currentRate_ = 60.0f;
    FoveationLevel foveation_ = FoveationLevel::Off;
    bool backPressed_ = false;
    bool quit_ = false;
    bool immersive_ = false;
    Transform* head_ = nullptr;
    glm::vec3 headPosition_{0.0f};
    glm::quat headRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    XrSeat seat_;
};

}  // namespace salvo
