// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/vr/VrRuntime.h"

namespace salvo {

// Scripted headset for tests and headless runs: the values are whatever the test sets.
class HeadlessVrRuntime : public VrRuntime {
public:
    // Setters only record into the public fields and getters read them back, so a test can script
    // the input and inspect the outcome directly.
    void SetFoveationLevel(FoveationLevel level) override { foveation = level; }
    [[nodiscard]] FoveationLevel GetFoveationLevel() const override { return foveation; }
    [[nodiscard]] std::vector<float> AvailableRefreshRates() const override { return rates; }
    [[nodiscard]] float CurrentRefreshRate() const override { return currentRate; }
    // Takes whatever rate is given, listed in `rates` or not, and counts each call, even one that
    // repeats the current rate.
    void SetRefreshRate(float hertz) override {
        currentRate = hertz;
        ++refreshRateSets;
    }
    [[nodiscard]] bool BackButtonPressed() const override { return backPressed; }
    void Recenter() override { ++recenters; }
    // Stays set until the test clears the field.
    void Quit() override { quit = true; }
    [[nodiscard]] bool QuitRequested() const override { return quit; }
    [[nodiscard]] bool IsDevelopmentRun() const override { return developmentRun; }
    void Pulse(HapticPulse pulse) override { pulses.push_back(pulse); }

    FoveationLevel foveation = FoveationLevel::Off;
    std::vector<float> rates{72.0f};
    float currentRate = 72.0f;
    int refreshRateSets = 0;
    // Reading it does not clear it: the button counts as held until the test lets go.
    bool backPressed = false;
    int recenters = 0;
    bool quit = false;
    bool developmentRun = false;
    // In the order they were asked for, so a test can check the sequence as well as the number.
    std::vector<HapticPulse> pulses;
};

}  // namespace salvo
