// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// Frame time of the desktop renderer: the scene step, the draw calls, and the finish of the frame
// (glFinish, where Mesa's software rasteriser does its work). Needs a display; under CI run it as
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" bench_DesktopFrame
// SALVO_SCREENSHOT=file.png writes the last frame of the game scene.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/Settings.h"
#include "platform/desktop/DesktopScreenshot.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/net/OfflineNetworkService.h"
#include "platform/services/LocalPlatformServices.h"
#include "platform/vr/HeadlessVrRuntime.h"
#include "scene/SalvoScene.h"

namespace salvo {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A few lit cubes, a text panel and a camera: the renderer's fixed cost.
void BuildSmallScene(Scene& scene) {
    // The camera stands at z = -5, and the five cubes lie across the plane z = 0 at x = -2, -1, 0,
    // 1 and 2. They share one material, so the scene varies in position but not in surface.
    SceneObject& head = scene.CreateObject("Head");
    head.transform().localPosition = {0.0f, 1.0f, -5.0f};
    head.AddComponent<Camera>();
    scene.CreateObject("Sun").AddComponent<Light>();
    Material* red = scene.CreateMaterial("Red", "Standard", {0.9f, 0.1f, 0.1f, 1.0f});
    for (int i = 0; i < 5; ++i) {
        SceneObject& cube = scene.CreateObject("Cube");
        cube.transform().localPosition = {-2.0f + i, 1.0f, 0.0f};
        cube.transform().localScale = glm::vec3(0.6f);
        auto& mesh = cube.AddComponent<MeshRenderer>();
        mesh.material = red;
    }
    auto& text = scene.CreateObject("Text").AddComponent<TextMesh>();
    text.text = "Fire when ready";
    text.gameObject().transform().localPosition = {0.0f, 2.0f, 0.0f};
}

// Members are destroyed in reverse order, so the renderer goes before the window it draws to.
struct Fixture {
    std::unique_ptr<DesktopWindow> window;
    GlRenderer renderer;
    bool ready = false;
};

// Opens the display on the first call and gives the same one to each benchmark afterwards. The
// attempt is marked as made before it starts, so a failure is remembered through ready and not
// repeated.
Fixture& Display() {
    static Fixture fixture;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string error;
        fixture.window = DesktopWindow::Open({"bench", 1280, 720, false, false}, error);
        // The renderer is initialised only if the window opened; a failure of either leaves ready
        // false, and RunFrames then skips the benchmark.
        fixture.ready = fixture.window && fixture.renderer.Initialise(kFont);
    }
    return fixture;
}

// Times three phases of each frame separately and reports their means, because the benchmark's own
// figure gives just the total. The scene must be fully built, as stepping starts at once.
void RunFrames(benchmark::State& state, Scene& scene, const char* screenshot) {
    Fixture& display = Display();
    if (!display.ready) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    // The argument, if any, is the window width; 16:9 keeps the view the same.
    if (state.range(0) > 0) {
        const int w = static_cast<int>(state.range(0));
        // Multiplying before dividing keeps the integer height exact for the widths used: 1280
        // gives 720 and 640 gives 360. The events are pumped before the window size is read below,
        // so that the resize can take effect first.
        SDL_SetWindowSize(display.window->Handle(), w, w * 9 / 16);
        SDL_PumpEvents();
    }
    using Clock = std::chrono::steady_clock;
    double stepMs = 0.0, drawMs = 0.0, finishMs = 0.0;
    const int width = display.window->Width();
    const int height = display.window->Height();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        scene.Step(kFrameSeconds);
        const auto t1 = Clock::now();
        display.renderer.Render(scene, width, height);
        const auto t2 = Clock::now();
        // Blocks until the queued GL work is done; otherwise part of one frame's cost would slip
        // into the next frame's figures. The swap that follows is counted in finish_ms too.
        glFinish();
        display.window->SwapBuffers();
        const auto t3 = Clock::now();
        stepMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        drawMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        finishMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["step_ms"] = stepMs / frames;
    state.counters["draw_ms"] = drawMs / frames;
    state.counters["finish_ms"] = finishMs / frames;
    state.counters["pixels"] = static_cast<double>(width) * height;
    state.counters["meshes"] = display.renderer.Stats().meshes;
    state.counters["texts"] = display.renderer.Stats().texts;
    state.counters["targets"] = display.renderer.Stats().renderTargets;
    if (screenshot != nullptr) {
        // The contents of the back buffer are undefined after a swap, so the frame is drawn again
        // before its pixels are read. This happens outside the timed loop and after the counters
        // are taken.
        display.renderer.Render(scene, width, height);
        if (WritePng(screenshot, width, height, display.renderer.ReadPixels(width, height)))
            Log(std::string("bench_DesktopFrame: wrote ") + screenshot);
    }
}

void BM_SmallSceneFrame(benchmark::State& state) {
    Scene scene;
    BuildSmallScene(scene);
    RunFrames(state, scene, nullptr);
}
BENCHMARK(BM_SmallSceneFrame)->Arg(1280)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GameSceneFrame(benchmark::State& state) {
    SetLogToStderr(false);
    // The scene goes first: its components still reach the seams while it is torn down.
    auto scene = std::make_unique<Scene>();
    HeadlessVrRuntime vr;
    vr.developmentRun = true;
    LocalPlatformServices services(*scene, "bench");
    OfflineNetworkService network(*scene);
    scene->seams.vr = &vr;
    scene->seams.services = &services;
    scene->seams.network = &network;
    SceneOptions options;
    options.assetDir = SALVO_ASSET_DIR;
    BuildSalvoScene(*scene, options);
    RunFrames(state, *scene, std::getenv("SALVO_SCREENSHOT"));
    // The runtime, services and network are declared after the scene, so leaving the function
    // would destroy them first. The explicit reset reverses that order while the seams still point
    // at living objects.
    scene.reset();
    SetLogToStderr(true);
}
// The two widths draw the same scene with 921600 and 230400 pixels, so comparing them separates
// the cost per pixel from the fixed cost.
BENCHMARK(BM_GameSceneFrame)->Arg(1280)->Arg(640)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The screens a player sees, each at a seeded moment of a game the bot plays (menu, placement
// with part of the fleet placed, the battle mid-game, the won screen), at 1280x720: what the main
// view costs in a headset's figures, and the frame's CPU time split into the simulation and the
// renderer's culling and submission (GL's own work, finished by glFinish, apart).
struct Moment {
    const char* name;
    const char* screen;
    bool autoplay;
    int frames;
    bool afterTheScreenShows;
};
constexpr Moment kMoments[] = {{"menu", SceneNames::kMenuScreen, false, 120, false},
                               {"placement", SceneNames::kPlacementScreen, true, 10, true},
                               {"battle", SceneNames::kPlayerScreen, true, 3000, false},
                               {"won", SceneNames::kWonScreen, true, 10, true}};

void BM_Screen(benchmark::State& state) {
    const Moment& moment = kMoments[state.range(0)];
    state.SetLabel(moment.name);
    Fixture& display = Display();
    if (!display.ready) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    SDL_SetWindowSize(display.window->Handle(), 1280, 720);
    SDL_PumpEvents();
    SetLogToStderr(false);
    Settings settings = DefaultSettings();
    settings.seed = 1;
    settings.playerName = "bench";
    settings.dataDir = (std::filesystem::temp_directory_path() / "salvo-bench-screens").string();
    auto session = std::make_unique<GameSession>(settings);
    Scene& scene = session->scene();
    std::optional<AutoplayBot> bot;
    if (moment.autoplay)
        bot.emplace(scene, AutoplayBot::Options{.games = 1, .difficulty = 1, .seed = 1});
    const SceneObject* screen = scene.FindByName(moment.screen);
    const auto step = [&] {
        if (bot && !bot->Done()) bot->Tick();
        scene.Step(kFrameSeconds);
    };
    for (int frame = 0; moment.afterTheScreenShows && frame < 40000; ++frame) {
        if (screen != nullptr && screen->activeInHierarchy()) break;
        step();
    }
    for (int frame = 0; frame < moment.frames; ++frame) step();
    if (screen == nullptr || !screen->activeInHierarchy()) {
        state.SkipWithError("the screen did not show");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double stepMs = 0.0, submitMs = 0.0, finishMs = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        scene.Step(kFrameSeconds);
        const auto t1 = Clock::now();
        display.renderer.Render(scene, 1280, 720);
        const auto t2 = Clock::now();
        glFinish();
        display.window->SwapBuffers();
        const auto t3 = Clock::now();
        stepMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        submitMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        finishMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["step_ms"] = stepMs / frames;
    state.counters["submit_ms"] = submitMs / frames;
    state.counters["finish_ms"] = finishMs / frames;
    for (const GlRenderer::RenderStats& view : display.renderer.Stats().views) {
        // The main view by its figures; an offscreen camera's draws under its name.
        if (view.view != "main") {
            state.counters["draws_" + view.view] = view.drawCalls;
            continue;
        }
        state.counters["draws"] = view.drawCalls;
        state.counters["programs"] = view.programBinds;
        state.counters["uniforms"] = view.uniformCalls;
        state.counters["textures"] = view.textureBinds;
        state.counters["triangles"] = static_cast<double>(view.triangles);
    }
    state.counters["culled"] = display.renderer.Stats().culled;
    session.reset();
    SetLogToStderr(true);
}
BENCHMARK(BM_Screen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace salvo

BENCHMARK_MAIN();
