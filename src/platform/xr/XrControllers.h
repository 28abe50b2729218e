// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <openxr/openxr.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/vr/VrRuntime.h"
#include "platform/xr/XrBindings.h"
#include "platform/xr/XrMath.h"

namespace salvo {

// The controllers through the action system: both hands' aim poses, triggers, back buttons and
// motors, bound for every profile of SuggestedBindings the runtime can take.
class XrControllers {
public:
    XrControllers() = default;
    ~XrControllers();
    XrControllers(const XrControllers&) = delete;
    XrControllers& operator=(const XrControllers&) = delete;

    // Creates the actions, suggests the bindings and attaches them to the session. A profile the
    // runtime refuses is logged and left out; false (with the reason) when nothing could be made.
    [[nodiscard]] bool Create(XrInstance instance, XrSession session,
                              const std::vector<std::string>& enabledExtensions,
                              std::string& error);

    struct Frame {
        // The pointer hand's aim, in the reference space, when the runtime tracks it.
        std::optional<GamePose> aim;
        // Triggers that went down this frame, by hand (0 left, 1 right).
        std::array<bool, 2> selectPressed{false, false};
        bool backPressed = false;
        int pointerHand = 1;
    };
    // Reads this frame's state; only while the session is focused.
    [[nodiscard]] Frame Sync(XrSpace reference, XrTime time);
    // A short pulse, or a strong one, on the pointer hand.
    void Play(HapticPulse pulse);
    // The interaction profile the runtime chose for each hand, for the log.
    [[nodiscard]] std::string CurrentProfiles() const;

private:
    [[nodiscard]] XrAction ActionOf(ControllerAction action) const;

    XrInstance instance_ = XR_NULL_HANDLE;
    XrSession session_ = XR_NULL_HANDLE;
    XrActionSet set_ = XR_NULL_HANDLE;
    XrAction aim_ = XR_NULL_HANDLE;
    XrAction select_ = XR_NULL_HANDLE;
    XrAction back_ = XR_NULL_HANDLE;
    XrAction haptic_ = XR_NULL_HANDLE;
    std::array<XrPath, 2> hands_{XR_NULL_PATH, XR_NULL_PATH};
    std::array<XrSpace, 2> aimSpaces_{XR_NULL_HANDLE, XR_NULL_HANDLE};
    PointerHand pointer_;
};

}  // namespace salvo
