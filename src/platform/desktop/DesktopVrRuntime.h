// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/vr/VrRuntime.h"

union SDL_Event;

namespace salvo {

class Transform;

// The headset runtime of a desktop run: the display's modes are the refresh rates, Escape is the
// controller's back button, closing the window quits, and recentring restores the seated view.
class DesktopVrRuntime : public VrRuntime {
public:
    // Reads the display modes of the given SDL display (video must be initialised).
    explicit DesktopVrRuntime(int displayIndex = 0);

    void SetFoveationLevel(FoveationLevel level) override { foveation_ = level; }
    [[nodiscard]] FoveationLevel GetFoveationLevel() const override { return foveation_; }
    [[nodiscard]] std::vector<float> AvailableRefreshRates() const override { return rates_; }
    [[nodiscard]] float CurrentRefreshRate() const override { return currentRate_; }
    // A desktop cannot switch its monitor; a listed rate becomes the frame pacing target.
    void SetRefreshRate(float hertz) override;
    [[nodiscard]] bool BackButtonPressed() const override { return backPressed_; }
    void Recenter() override;
    void Quit() override { quit_ = true; }
    [[nodiscard]] bool QuitRequested() const override { return quit_; }
    [[nodiscard]] bool IsDevelopmentRun() const override { return true; }

    // Starts a frame: the back button counts only in the frame in which it went down.
    void BeginFrame() { backPressed_ = false; }
    void HandleEvent(const SDL_Event& event);
    // The seated head whose pose Recenter restores; remembers its current local rotation.
    void AttachHead(Transform* head);
    [[nodiscard]] int Recenters() const { return recenters_; }

private:
    std::vector<float> rates_;
    float currentRate_ = 60.0f;
    FoveationLevel foveation_ = FoveationLevel::Off;
    bool backPressed_ = false;
    bool quit_ = false;
    int recenters_ = 0;
    Transform* head_ = nullptr;
    glm::quat headRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace salvo
