// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <string>

#include "platform/engine/AudioMix.h"

namespace salvo {

class Scene;

// What a headset run did, for its last log line and for tests.
struct XrRunReport {
    // Frames in which the game advanced (the session focused).
    long long frames = 0;
    // Frames submitted to the runtime, focused or not.
    long long submitted = 0;
    bool reachedFocus = false;
    int eyeWidth = 0;
    int eyeHeight = 0;
    // Mean milliseconds per eye, from binding its image to releasing it.
    double eyeMs = 0.0;
    // Of each eye's last image, the share of pixels that differ from the clear colour.
    double leftEyeDrawn = 0.0;
    double rightEyeDrawn = 0.0;
    // How far the main camera turned with the head during the run, in degrees.
    float cameraTurnDegrees = 0.0f;
    // The latest pointer ray's start, from the head: the ray comes from the hand, not the eyes.
    float aimFromHeadMetres = 0.0f;
    int runtimeRecentres = 0;
    int triggerPresses = 0;
    int pulses = 0;
    // Whether both eyes were drawn in one pass (GL_OVR_multiview2), and the draw calls of a
    // stereo frame, both eyes together (the offscreen cameras apart), over the drawn frames.
    bool bothEyesInOnePass = false;
    double drawsPerFrame = 0.0;
    // The last drawn frame's, when whatever the first frames lacked (the controller's ray, what it
    // lights) is there.
    int lastFrameDraws = 0;
    // Where the frames' time went, in milliseconds: the runtime's wait, the game's step (input,
    // simulation, sound), drawing both eyes, the hold before submission (FrameHold, not the
    // frame's own work), the frame's submission and the desktop mirror.
    struct Phases {
        double wait = 0.0;
        double step = 0.0;
        double draw = 0.0;
        double hold = 0.0;
        double submit = 0.0;
        double mirror = 0.0;
        [[nodiscard]] double Own() const { return step + draw + submit + mirror; }
    };
    // The frame whose own work (all but the wait) took longest, and how many frames' own work
    // took longer than the display's period.
    Phases slowest;
    int overrunFrames = 0;
    // Mean milliseconds a submitted frame was held after its drawing was done.
    double heldMs = 0.0;
};

struct XrRunOptions {
    // Stop after this many frames of the game; 0 runs until quit.
    long long frames = 0;
    // The left eye's last image, as PNG, when not empty.
    std::string screenshotPath;
    // Called every focused frame before the scene steps (an autoplay bot).
    std::function<void(Scene&)> perFrame;
    std::string assetDir;
    AudioMix audioMix;
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Game seconds per second of the display's clock (the settings' time scale).
    double timeScale = 1.0;
    // The desktop window that mirrors the left eye.
    int mirrorWidth = 960;
    int mirrorHeight = 540;
    XrRunReport* report = nullptr;
    // Off draws each eye into a swapchain of its own even where the driver could draw both in
    // one pass: the path of drivers without GL_OVR_multiview2.
    bool bothEyesInOnePass = true;
};

inline constexpr int kXrOk = 0;
inline constexpr int kXrFailed = 1;
// No runtime, no headset or no way to hand it OpenGL frames: nothing to run on.
inline constexpr int kXrUnavailable = 2;

// Runs the scene on an OpenXR headset until quit, the session ends or the frame limit: the
// head pose moves the main camera, the pointer hand's aim is the pointer ray, each eye is drawn
// into its swapchain and the left one mirrored in a desktop window. On failure, the reason is
// in error (for kXrUnavailable, "no OpenXR runtime: XR_ERROR_..." or the like).
int RunXr(Scene& scene, const XrRunOptions& options, std::string& error);

}  // namespace salvo
