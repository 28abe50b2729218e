// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/xr/XrHeadset.h"

#include <cmath>
#include <string>

#include "platform/engine/Log.h"
#include "platform/vr/RefreshRateText.h"
#include "platform/xr/XrLifecycle.h"

namespace salvo {
namespace {

// Backs the game's headset interface with OpenXR calls made through function pointers. The
// constructor looks up each extension function for which the caller set a flag, and reads the
// refresh rates once. A pointer left null means that the runtime lacks the feature, and the
// methods test for that before they use it. SetFoveationLevel replaces the profile held in
// foveationProfile_, which the destructor gives back. RunXr drives the other side: BeginFrame
// stores the frame's input and display period, and TakePulses drains the pulses that the game
// queued.
template <typename Function>
Function Lookup(XrInstance instance, const char* name) {
    PFN_xrVoidFunction function = nullptr;
    if (XR_FAILED(xrGetInstanceProcAddr(instance, name, &function))) return nullptr;
    return reinterpret_cast<Function>(function);
}

// Off leaves the switch by break and shares the final return, so a value outside the enumeration
// also comes out as no foveation.
XrFoveationLevelFB LevelOf(FoveationLevel level) {
    switch (level) {
        case FoveationLevel::Low:
            return XR_FOVEATION_LEVEL_LOW_FB;
        case FoveationLevel::Medium:
            return XR_FOVEATION_LEVEL_MEDIUM_FB;
        case FoveationLevel::High:
            return XR_FOVEATION_LEVEL_HIGH_FB;
        case FoveationLevel::Off:
            break;
    }
    return XR_FOVEATION_LEVEL_NONE_FB;
}

}  // namespace

// The flags must match the extensions enabled on the instance, because xrGetInstanceProcAddr
// refuses the functions of an extension that was not enabled.
XrHeadset::XrHeadset(XrInstance instance, XrSession session, Extensions extensions,
                     std::vector<XrSwapchain> swapchains)
    : session_(session), extensions_(extensions), swapchains_(std::move(swapchains)) {
    if (extensions_.refreshRate) {
        getRefreshRate_ =
            Lookup<PFN_xrGetDisplayRefreshRateFB>(instance, "xrGetDisplayRefreshRateFB");
        requestRefreshRate_ =
            Lookup<PFN_xrRequestDisplayRefreshRateFB>(instance, "xrRequestDisplayRefreshRateFB");
        const auto enumerate = Lookup<PFN_xrEnumerateDisplayRefreshRatesFB>(
            instance, "xrEnumerateDisplayRefreshRatesFB");
        uint32_t count = 0;
        // Two calls: a capacity of 0 asks for the count, then the buffer is filled. The second
        // call may report fewer rates, hence the resize to the new count. A failed fill leaves the
        // list empty.
        if (enumerate && XR_SUCCEEDED(enumerate(session_, 0, &count, nullptr)) && count > 0) {
            rates_.resize(count);
            if (XR_FAILED(enumerate(session_, count, &count, rates_.data()))) rates_.clear();
            rates_.resize(rates_.empty() ? 0 : count);
        }
        std::string list;
        for (float rate : rates_) list += " " + RefreshRateText(rate);
        Log("XrHeadset: display refresh rates" + (list.empty() ? std::string(" (none)") : list));
    } else {
        // The game then keeps waiting for rates, which is all it does without them.
        Log("XrHeadset: the runtime offers no display refresh rates "
            "(XR_FB_display_refresh_rate); the display keeps its own");
    }
    if (extensions_.foveation) {
        createFoveationProfile_ =
            Lookup<PFN_xrCreateFoveationProfileFB>(instance, "xrCreateFoveationProfileFB");
        destroyFoveationProfile_ =
            Lookup<PFN_xrDestroyFoveationProfileFB>(instance, "xrDestroyFoveationProfileFB");
        updateSwapchain_ = Lookup<PFN_xrUpdateSwapchainFB>(instance, "xrUpdateSwapchainFB");
    }
}

// The profile belongs to the session, so this must run while the session still exists. RunXr
// declares the headset after its handles, which destroys it first.
XrHeadset::~XrHeadset() {
    if (foveationProfile_ != XR_NULL_HANDLE && destroyFoveationProfile_)
        destroyFoveationProfile_(foveationProfile_);
}

// The level is stored before the checks, so GetFoveationLevel returns what was asked for even when
// the runtime could not apply it. Off also creates and applies a profile, one of level none.
void XrHeadset::SetFoveationLevel(FoveationLevel level) {
    foveation_ = level;
    if (!createFoveationProfile_ || !updateSwapchain_) {
        Log("XrHeadset: the runtime offers no foveated rendering (XR_FB_foveation); every "
            "pixel is drawn at full resolution");
        return;
    }
    XrFoveationLevelProfileCreateInfoFB levelInfo{XR_TYPE_FOVEATION_LEVEL_PROFILE_CREATE_INFO_FB};
    levelInfo.level = LevelOf(level);
    levelInfo.verticalOffset = 0.0f;
    levelInfo.dynamic = XR_FOVEATION_DYNAMIC_DISABLED_FB;
    XrFoveationProfileCreateInfoFB info{XR_TYPE_FOVEATION_PROFILE_CREATE_INFO_FB};
    info.next = &levelInfo;
    XrFoveationProfileFB profile = XR_NULL_HANDLE;
    if (const XrResult result = createFoveationProfile_(session_, &info, &profile);
        XR_FAILED(result)) {
        Log(std::string("XrHeadset: no foveation profile: ") + ResultName(result));
        return;
    }
    XrSwapchainStateFoveationFB state{XR_TYPE_SWAPCHAIN_STATE_FOVEATION_FB};
    state.profile = profile;
    // A failure on one swapchain is logged and the others still get the profile.
    for (XrSwapchain swapchain : swapchains_) {
        if (const XrResult result = updateSwapchain_(
                swapchain, reinterpret_cast<XrSwapchainStateBaseHeaderFB*>(&state));
            XR_FAILED(result))
            Log(std::string("XrHeadset: foveation not applied: ") + ResultName(result));
    }
    if (foveationProfile_ != XR_NULL_HANDLE) destroyFoveationProfile_(foveationProfile_);
    foveationProfile_ = profile;
    Log("XrHeadset: foveation level " + std::to_string(static_cast<int>(LevelOf(level))));
}

// The runtime's answer counts only when positive. Otherwise the last BeginFrame period is
// inverted: 0.0125 s gives 80 Hz. Before the first frame the answer is 72.
float XrHeadset::CurrentRefreshRate() const {
    float rate = 0.0f;
    if (getRefreshRate_ && XR_SUCCEEDED(getRefreshRate_(session_, &rate)) && rate > 0.0f)
        return rate;
    // Without the extension the frame timing says it.
    return displayPeriod_ > 0.0 ? static_cast<float>(1.0 / displayPeriod_) : 72.0f;
}

void XrHeadset::SetRefreshRate(float hertz) {
    if (!requestRefreshRate_) return;
    const XrResult result = requestRefreshRate_(session_, hertz);
    Log("XrHeadset: display refresh rate " + RefreshRateText(hertz) +
        " Hz requested: " + ResultName(result));
}

void XrHeadset::BeginFrame(bool backPressed, double displayPeriodSeconds) {
    backPressed_ = backPressed;
    displayPeriod_ = displayPeriodSeconds;
}

// The swap leaves pulses_ empty, so a pulse is handed out once.
std::vector<HapticPulse> XrHeadset::TakePulses() {
    std::vector<HapticPulse> taken;
    taken.swap(pulses_);
    return taken;
}

}  // namespace salvo
