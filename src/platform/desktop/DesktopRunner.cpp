// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/DesktopRunner.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/desktop/DesktopAudio.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopScreenshot.h"
#include "platform/desktop/DesktopVrRuntime.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/vr/ScopedVrRuntime.h"

namespace salvo {
namespace {

using WallClock = std::chrono::steady_clock;

// A stall (a breakpoint, a dragged window) must not fast-forward the game by seconds.
constexpr double kLongestStep = 0.1;

// The fractional part is kept, so 1500 microseconds come back as 1.5 and short phases still add up
// in the means.
double MillisecondsBetween(WallClock::time_point from, WallClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Needs a frame rendered just before it at the window's current size. Its result reports only
// whether the PNG was written.
bool Capture(GlRenderer& renderer, const DesktopWindow& window, const std::string& path) {
    const int width = window.Width();
    const int height = window.Height();
    if (!WritePng(path, width, height, renderer.ReadPixels(width, height))) return false;
    Log("RunDesktop: wrote " + path);
    return true;
}

}  // namespace

// Everything the run needs is built in dependency order: the window before the renderer, and the
// window's display before the runtime. Each frame then gathers events, applies input, steps the
// scene, updates the sound, draws and swaps.
int RunDesktop(Scene& scene, const DesktopOptions& options) {
    std::string reason;
    if (!DesktopDisplayAvailable(reason)) {
        Log("RunDesktop: no display (" + reason + ")");
        return kDesktopNoDisplay;
    }
    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.vsync = options.vsync;
    windowOptions.fullscreen = options.fullscreen;
    std::unique_ptr<DesktopWindow> window = DesktopWindow::OpenPatiently(windowOptions, reason);
    if (!window) {
        Log("RunDesktop: " + reason);
        return kDesktopFailed;
    }
    GlRenderer renderer;
    if (!renderer.Initialise(options.fontPath, options.assetDir)) return kDesktopFailed;

    // The refresh rates come from the display the window opened on, so the window has to exist
    // first.
    DesktopVrRuntime vr(SDL_GetWindowDisplayIndex(window->Handle()));
    // Declared after vr, so it is destroyed before the runtime it points to.
    const ScopedVrRuntime seam(scene, &vr);
    // The head's rotation is remembered here, before any input can turn it, so that Home has the
    // starting view to return to.
    if (Camera* head = FindMainCamera(scene)) {
        vr.AttachHead(&head->transform());
        AddKeyHints(scene, *head,
                    static_cast<float>(window->Width()) / static_cast<float>(window->Height()));
    }
    DesktopInput input;
    if (SceneObject* readout = scene.FindByName(kFrameRateReadout))
        readout->SetActive(options.showFrameRate);
    DesktopAudio audio({options.assetDir, options.audioMix,
                        options.headphones ? DesktopAudio::Ears::Headphones
                                           : DesktopAudio::Ears::Speakers});

    DesktopFrameTimes times;
    // Without a frame limit no frame is known to be the last, so such a run draws every frame and
    // takes its picture after the loop.
    const bool screenshotRun = !options.screenshotPath.empty() && options.frames > 0;
    bool captured = false;
    auto last = WallClock::now();
    const auto runStart = last;
    for (long long frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
        // Must come before the events are polled: it clears the back button that HandleEvent sets,
        // and later it would wipe out a press before the scene sees it.
        vr.BeginFrame();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            vr.HandleEvent(event);
            input.HandleEvent(event);
        }
        // Leaves before stepping, so the frame that quits is not counted in the times.
        if (vr.QuitRequested() || scene.QuitRequested()) break;

        // SDL gives mouse positions in these window coordinates. Asking every frame follows a
        // resize.
        int windowWidth = 0, windowHeight = 0;
        SDL_GetWindowSize(window->Handle(), &windowWidth, &windowHeight);
        input.Apply(scene, windowWidth, windowHeight);
        if (options.perFrame) options.perFrame(scene);

        const auto frameStart = WallClock::now();
        double step = options.fixedStep;
        // The first frame has no predecessor to measure, so it takes one refresh: 1/60 s at 60 Hz.
        // Later, 16 ms between frame starts gives 0.016, while a stall of 2 s is cut to 0.1.
        if (step <= 0.0) {
            step = frame == 0
                       ? 1.0 / vr.CurrentRefreshRate()
                       : std::min(MillisecondsBetween(last, frameStart) / 1000.0, kLongestStep);
        }
        last = frameStart;
        scene.Step(step);
        audio.Update(scene);
        const auto stepped = WallClock::now();
        // A screenshot is of one moment: the frames on the way there need stepping, not drawing
        // (at thousands of frames, drawing each was nearly all of such a run).
        const bool lastFrame = options.frames > 0 && frame + 1 == options.frames;
        const bool drawn = !screenshotRun || lastFrame;
        if (drawn) {
            renderer.Render(scene, window->Width(), window->Height());
            // The scene can read these figures from its next step on, since this frame has already
            // been stepped.
            scene.renderFigures = renderer.Figures();
        }
        const auto rendered = WallClock::now();
        // Comes before the swap, after which OpenGL leaves the back buffer undefined. Writing the
        // file falls between the two timers, so it counts in totalMs but not in renderMs or
        // swapMs.
        if (screenshotRun && lastFrame)
            captured = Capture(renderer, *window, options.screenshotPath);
        const auto beforeSwap = WallClock::now();
        if (drawn) window->SwapBuffers();
        const auto swapped = WallClock::now();

        times.frames += 1;
        times.stepMs += MillisecondsBetween(frameStart, stepped);
        times.renderMs += MillisecondsBetween(stepped, rendered);
        times.swapMs += MillisecondsBetween(beforeSwap, swapped);
    }
    times.totalMs = MillisecondsBetween(runStart, WallClock::now());
    // A run that quits before its first step has no frames to divide by.
    if (times.frames > 0) {
        times.stepMs /= times.frames;
        times.renderMs /= times.frames;
        times.swapMs /= times.frames;
        times.totalMs /= times.frames;
    }
    if (options.frameTimes != nullptr) *options.frameTimes = times;

    // A run that quit early still leaves the picture of where it stopped.
    if (!options.screenshotPath.empty() && !captured) {
        // Rendered afresh, because a screenshot run that stopped early has drawn nothing yet. This
        // also tries again when the capture of the last frame failed.
        renderer.Render(scene, window->Width(), window->Height());
        captured = Capture(renderer, *window, options.screenshotPath);
    }
    if (!options.screenshotPath.empty() && !captured) return kDesktopFailed;
    return kDesktopOk;
}

}  // namespace salvo
