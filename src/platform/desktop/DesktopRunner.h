// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <string>

#include "platform/engine/AudioMix.h"

namespace salvo {

class Scene;

// Mean wall-clock milliseconds per frame of a run, split into its parts.
struct DesktopFrameTimes {
    int frames = 0;
    double stepMs = 0.0;
    double renderMs = 0.0;
    double swapMs = 0.0;
    double totalMs = 0.0;
};

struct DesktopOptions {
    // Stop after this many frames; 0 runs until quit.
    long long frames = 0;
    // Written as PNG from the last frame when not empty; with a frame limit, the frames before
    // the last are stepped but not drawn.
    std::string screenshotPath;
    bool vsync = true;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // The frame-rate readout is for developers: hidden unless asked for (F3 toggles it).
    bool showFrameRate = false;
    // Frame length in seconds for Scene::Step; 0 uses the measured wall-clock time.
    double fixedStep = 0.0;
    // Called every frame before the scene steps (an autoplay bot, a test's script).
    std::function<void(Scene&)> perFrame;
    // Folder of the scene's clip files; empty uses the build's asset folder.
    std::string assetDir;
    AudioMix audioMix;
    // Sound placed for headphones (HRTF) rather than panned between speakers.
    bool headphones = false;
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Filled at the end of the run when set.
    DesktopFrameTimes* frameTimes = nullptr;
};

// What ending a desktop run means for the program's exit code.
inline constexpr int kDesktopOk = 0;
inline constexpr int kDesktopFailed = 1;
inline constexpr int kDesktopNoDisplay = 2;

// Runs the scene in a window until quit or the frame limit: the desktop VR runtime replaces
// scene.seams.vr for the run, the mouse drives the pointer, sound plays through OpenAL Soft.
// Returns kDesktopNoDisplay (with a logged line) when no window can be opened.
int RunDesktop(Scene& scene, const DesktopOptions& options);

}  // namespace salvo
