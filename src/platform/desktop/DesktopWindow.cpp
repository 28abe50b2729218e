// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/DesktopWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/engine/Log.h"

namespace salvo {
namespace {

#ifndef NDEBUG
// Opens and owns an SDL2 window with an OpenGL 3.3 core context. OpenPatiently repeats a display
// probe followed by Open until an attempt yields a window or the attempts run out. The probe
// starts SDL's video subsystem and shuts it down again, so Open has to start it anew, and an
// opened window holds it until its destructor runs. Builds without NDEBUG also ask for a debug
// context and log the driver's messages through a callback.
void GLAPIENTRY ReportDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity,
                                   GLsizei length, const GLchar* message, const void* user) {
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
    // The count lasts across calls, so a message repeated every frame stops reaching the log after
    // the first 20 reports.
    static int reported = 0;
    constexpr int kMaxReports = 20;
    if (reported++ < kMaxReports) Log(std::string("GL: ") + message);
}
#endif

}  // namespace

bool DesktopDisplayAvailable(std::string& reason) {
    // Wayland cannot be reached without its runtime folder, and libwayland says so on stderr
    // itself when SDL tries: such a session is asked for X11 only.
    if (std::getenv("WAYLAND_DISPLAY") == nullptr && std::getenv("XDG_RUNTIME_DIR") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // SDL counts the users of a subsystem, so each way out below this check ends in a matching
    // SDL_QuitSubSystem.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        reason = "no video display";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // Without a display SDL falls back to drivers that draw nowhere, at full speed; only a user
    // who asks for one by name gets it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // A driver that draws nowhere passes only if SDL_VIDEODRIVER holds exactly its name; with the
    // variable unset, a fallback to dummy is refused.
    if ((driver == "offscreen" || driver == "dummy") &&
        (requested == nullptr || driver != requested)) {
        reason = "only SDL's " + driver + " video driver is available";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

std::unique_ptr<DesktopWindow> DesktopWindow::OpenPatiently(const WindowOptions& options,
                                                            std::string& error) {
    constexpr int kAttempts = 20;
    constexpr auto kRetry = std::chrono::milliseconds(250);
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<DesktopWindow> window;
        if (DesktopDisplayAvailable(error)) window = Open(options, error);
        // Tested before the sleep, so the last failure returns at once: 20 attempts have 19 waits
        // of 250 ms, 4.75 s in all. After a late success error may still hold an earlier reason,
        // so callers must test the pointer.
        if (window || attempt == kAttempts) return window;
        std::this_thread::sleep_for(kRetry);
    }
}

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowOptions& options,
                                                   std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
#ifndef NDEBUG
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
#endif
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::unique_ptr<DesktopWindow> window(new DesktopWindow());
    window->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (window->window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    // From here on a failure only has to return: the unique_ptr runs the destructor, which takes
    // down what has been made so far.
    if (window->context_ == nullptr) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
    // epoxy gives the version as ten times the major plus the minor, so 3.3 is 33. It asks the
    // current context, hence the SDL_GL_MakeCurrent before it.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is required, the driver offers " +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    // Adaptive sync first, plain vsync if that is refused.
    if (options.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
#ifndef NDEBUG
    if (epoxy_has_gl_extension("GL_KHR_debug")) {
        glEnable(GL_DEBUG_OUTPUT);
        glDebugMessageCallback(ReportDebugMessage, nullptr);
    }
#endif
    return window;
}

// The context goes before the window it draws to, and the video subsystem after both. The check on
// context_ covers an Open that got its window but no context.
DesktopWindow::~DesktopWindow() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopWindow::SwapBuffers() { SDL_GL_SwapWindow(window_); }

// The size is asked for on each call, so a resize shows up in the next one. With
// SDL_WINDOW_ALLOW_HIGHDPI the pixels can outnumber the window's own units.
int DesktopWindow::Width() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    return width;
}

int DesktopWindow::Height() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    return height;
}

}  // namespace salvo
