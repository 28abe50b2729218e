// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace salvo {

struct WindowOptions {
    std::string title = "Salvo";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    // A hidden window still renders; screenshots and tests use it.
    bool hidden = false;
    // Covers the whole display at its own resolution; width and height are then ignored.
    bool fullscreen = false;
};

// An SDL2 window with an OpenGL 3.3 core context whose functions come from libepoxy.
class DesktopWindow {
public:
    // Opens the window, or returns nullptr with the reason in error (no display, no GL 3.3).
    [[nodiscard]] static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options,
                                                             std::string& error);
    // Open, asked again for a few seconds when it fails: a busy X server can turn a connection
    // away for a moment ("x11 not available", seen with a loaded machine's second session).
    [[nodiscard]] static std::unique_ptr<DesktopWindow> OpenPatiently(const WindowOptions& options,
                                                                      std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    void SwapBuffers();
    // Size of the drawable in pixels.
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;
    [[nodiscard]] SDL_Window* Handle() const { return window_; }

private:
    DesktopWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

// True when SDL can open its video subsystem; otherwise the reason is in reason.
[[nodiscard]] bool DesktopDisplayAvailable(std::string& reason);

}  // namespace salvo
