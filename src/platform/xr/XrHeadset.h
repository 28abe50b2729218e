// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <openxr/openxr.h>

#include <vector>

#include "platform/vr/VrRuntime.h"
#include "platform/xr/XrMath.h"

namespace salvo {

// The headset runtime of an OpenXR session: refresh rates and foveation through the runtime's
// extensions where it offers them, the controllers' back button, recentring and quitting.
class XrHeadset : public VrRuntime {
public:
    struct Extensions {
        bool refreshRate = false;
        // XR_FB_foveation with its level profiles and swapchain updates.
        bool foveation = false;
    };
    XrHeadset(XrInstance instance, XrSession session, Extensions extensions,
              std::vector<XrSwapchain> swapchains);
    ~XrHeadset() override;
    XrHeadset(const XrHeadset&) = delete;
    XrHeadset& operator=(const XrHeadset&) = delete;

    void SetFoveationLevel(FoveationLevel level) override;
    [[nodiscard]] FoveationLevel GetFoveationLevel() const override { return foveation_; }
    [[nodiscard]] std::vector<float> AvailableRefreshRates() const override { return rates_; }
    [[nodiscard]] float CurrentRefreshRate() const override;
    void SetRefreshRate(float hertz) override;
    [[nodiscard]] bool BackButtonPressed() const override { return backPressed_; }
    void Recenter() override { seat_.Recenter(); }
    void Quit() override { quit_ = true; }
    [[nodiscard]] bool QuitRequested() const override { return quit_; }
    // OpenXR draws no pointer of its own, so the game shows its pointer line, as on a desktop run.
    [[nodiscard]] bool IsDevelopmentRun() const override { return true; }
    void Pulse(HapticPulse pulse) override { pulses_.push_back(pulse); }

    // The runner's side: each frame's back button, the display period, the pulses to play.
    void BeginFrame(bool backPressed, double displayPeriodSeconds);
    [[nodiscard]] std::vector<HapticPulse> TakePulses();
    [[nodiscard]] XrSeat& Seat() { return seat_; }

private:
    XrSession session_;
    Extensions extensions_;
    std::vector<XrSwapchain> swapchains_;
    PFN_xrGetDisplayRefreshRateFB getRefreshRate_ = nullptr;
    PFN_xrRequestDisplayRefreshRateFB requestRefreshRate_ = nullptr;
    PFN_xrCreateFoveationProfileFB createFoveationProfile_ = nullptr;
    PFN_xrDestroyFoveationProfileFB destroyFoveationProfile_ = nullptr;
    PFN_xrUpdateSwapchainFB updateSwapchain_ = nullptr;
    XrFoveationProfileFB foveationProfile_ = XR_NULL_HANDLE;
    std::vector<float> rates_;
    FoveationLevel foveation_ = FoveationLevel::Off;
    double displayPeriod_ = 0.0;
    bool backPressed_ = false;
    bool quit_ = false;
    std::vector<HapticPulse> pulses_;
    XrSeat seat_;
};

}  // namespace salvo
