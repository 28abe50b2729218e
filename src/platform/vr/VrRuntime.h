// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <vector>

namespace salvo {

enum class FoveationLevel { Off, Low, Medium, High };

// What a haptic pulse on the pointer hand tells the player.
enum class HapticPulse {
    // The trigger pressed a button or a square.
    Press,
    // A shot of the player's hit a ship.
    Hit,
    // The ray came onto a button it can press: the lightest tick.
    Hover,
};

// The headset runtime: display refresh rates, fixed foveated rendering, the controller's back
// button, pose recentring and quitting.
class VrRuntime {
public:
    virtual ~VrRuntime() = default;

    virtual void SetFoveationLevel(FoveationLevel level) = 0;
    [[nodiscard]] virtual FoveationLevel GetFoveationLevel() const = 0;

    // Empty until the display reports its modes.
    [[nodiscard]] virtual std::vector<float> AvailableRefreshRates() const = 0;
    [[nodiscard]] virtual float CurrentRefreshRate() const = 0;
    virtual void SetRefreshRate(float hertz) = 0;

    // The held state of the active controller's back button in this frame.
    [[nodiscard]] virtual bool BackButtonPressed() const = 0;
    virtual void Recenter() = 0;
    virtual void Quit() = 0;
    [[nodiscard]] virtual bool QuitRequested() const = 0;

    // A development run on a desktop, where the pointer is shown and the pose recentred at start.
    [[nodiscard]] virtual bool IsDevelopmentRun() const = 0;

    // A headset without a controller motor, or a desktop, feels nothing.
    virtual void Pulse(HapticPulse /*pulse*/) {}
};

}  // namespace salvo
