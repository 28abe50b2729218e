// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string_view>
#include <vector>

namespace salvo {

// What the game asks of a controller: where it points, its trigger, a back button and a motor.
enum class ControllerAction { Aim, Select, Back, Haptic };

struct ControllerBinding {
    ControllerAction action;
    const char* path;
};

// The bindings the game suggests for one interaction profile. A profile from an extension is
// suggested only when the runtime offers the extension.
struct ProfileBindings {
    const char* profile;
    // Empty for the profiles of the core standard.
    const char* extension;
    std::vector<ControllerBinding> bindings;
};

// Both hands of the simple controller every runtime supports, and of the common controllers.
[[nodiscard]] const std::vector<ProfileBindings>& SuggestedBindings();

inline constexpr const char* kLeftHand = "/user/hand/left";
inline constexpr const char* kRightHand = "/user/hand/right";

// 0 for a path of the left hand, 1 for the right, -1 for anything else.
[[nodiscard]] int HandOfPath(std::string_view path);

// The controller whose trigger went down last is the pointer; until one does, the right.
class PointerHand {
public:
    // Called with the hands whose trigger went down this frame.
    void TriggerPressed(int hand) { hand_ = hand; }
    [[nodiscard]] int Hand() const { return hand_; }

private:
    int hand_ = 1;
};

}  // namespace salvo
