// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// The browser build's program: the same game as the desktop's, on a WebGL 2 canvas with the
// mouse and keys as the pointer, and in an immersive WebXR session with the headset's controller.
// The page turns its URL's query into the command line (?autoplay=1&difficulty=1 is
// --autoplay=1 --difficulty=1), mounts the browser's storage on the data folder and calls main.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/Settings.h"
#include "battle/ReplayPlayer.h"
#include "multiplayer/MatchWatcher.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/WindowView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebBindings.h"
#include "platform/web/WebHeadset.h"
#include "platform/xr/XrMath.h"
#include "scene/SalvoScene.h"

namespace salvo {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kAssetDir = SALVO_ASSET_DIR;
constexpr const char* kFontPath = "/assets/fonts/DejaVuSans.ttf";
// The page mounts the browser's storage on /salvo before the game starts.
constexpr const char* kDataHome = "/salvo/data";
constexpr const char* kConfigHome = "/salvo/config";
// A stall (a hidden tab, a breakpoint) must not fast-forward the game by seconds.
constexpr double kLongestStep = 0.1;

// The frame the session's script writes for the game: see WebLibrary.js.
namespace XrSlot {
constexpr int kFramebuffer = 0;
constexpr int kViews = 1;
constexpr int kHasAim = 2;
constexpr int kSelects = 3;
constexpr int kSqueezed = 4;
constexpr int kHead = 7;
constexpr int kAim = 14;
constexpr int kFirstView = 21;
constexpr int kViewSize = 27;
// Both eyes go in one pass into the framebuffer's two layers; the colour texture array's id.
constexpr int kBothEyes = 75;
constexpr int kEyesTexture = 76;
constexpr int kSize = 80;
}  // namespace XrSlot

GamePose PoseAt(const float* values) {
    return FromOpenXr({values[0], values[1], values[2]},
                      glm::quat(values[6], values[3], values[4], values[5]));
}

// Share of an area's pixels that are not the clear colour: the scene was drawn there.
double DrawnShare(int x, int y, int width, int height, const glm::vec4& clear) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const auto channel = [](float value) { return static_cast<int>(std::lround(value * 255.0f)); };
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        if (std::abs(rgba[i] - channel(clear.r)) > 2 ||
            std::abs(rgba[i + 1] - channel(clear.g)) > 2 ||
            std::abs(rgba[i + 2] - channel(clear.b)) > 2)
            ++drawn;
    return rgba.empty() ? 0.0 : static_cast<double>(drawn) / static_cast<double>(rgba.size() / 4);
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') out += "\\n";
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

// What the browser's events say, as the SDL events the desktop's input takes.
int KeyOf(const EmscriptenKeyboardEvent& event) {
    const std::string key = event.key;
    if (key.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(key[0]);
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    }
    if (key == "Enter")
        return event.location == DOM_KEY_LOCATION_NUMPAD ? SDLK_KP_ENTER : SDLK_RETURN;
    static const std::pair<const char*, int> kNamed[] = {{"Backspace", SDLK_BACKSPACE},
                                                         {"Delete", SDLK_DELETE},
                                                         {"Escape", SDLK_ESCAPE},
                                                         {"Tab", SDLK_TAB},
                                                         {"ArrowUp", SDLK_UP},
                                                         {"ArrowDown", SDLK_DOWN},
                                                         {"ArrowLeft", SDLK_LEFT},
                                                         {"ArrowRight", SDLK_RIGHT},
                                                         {"F3", SDLK_F3},
                                                         {"Home", SDLK_HOME}};
    for (const auto& [name, code] : kNamed)
        if (key == name) return code;
    return 0;
}

struct Game {
    Settings settings;
    CommandLineOptions options;
    WebHeadset headset;
    std::unique_ptr<GameSession> session;
    Scene* scene = nullptr;
    std::unique_ptr<AutoplayBot> bot;
    bool wasConnected = false;
    GlRenderer renderer;
    DesktopInput input;
    std::unique_ptr<WebAudio> audio;
    std::vector<SDL_Event> events;
    Camera* head = nullptr;
    // Where the seated head sits in the scene: the headset's poses are taken from there.
    GamePose seatInScene;
    GamePose sceneOfLocal;
    double lastTime = -1.0;
    long long frames = 0;
    long long immersiveFrames = 0;
    bool ended = false;
    int result = 0;
    float xrFrame[XrSlot::kSize] = {};
    // The latest immersive frame: eyes drawn, their share of drawn pixels when asked for.
    int eyesDrawn = 0;
    bool probe = false;
    std::vector<double> drawnShares;
    double eyeMsTotal = 0.0;
    long long eyeRenders = 0;
    double firstFrameMs = 0.0;
    bool finishEyes = false;
    // The latest immersive frame's draws of both eyes, and whether they took one pass.
    int stereoDraws = 0;
    bool bothEyesInOnePass = false;
};

Game* game = nullptr;

void QueueEvent(const SDL_Event& event) { game->events.push_back(event); }

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* key, void*) {
    const int code = KeyOf(*key);
    if (code == 0) return EM_FALSE;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.repeat = key->repeat ? 1 : 0;
    event.key.keysym.sym = code;
    event.key.keysym.mod = key->shiftKey ? KMOD_LSHIFT : KMOD_NONE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) QueueEvent(event);
    // The page must not scroll, go back or move its focus on the game's keys.
    return EM_TRUE;
}

// The canvas's pixels per CSS pixel of the mouse's coordinates.
void CanvasScale(float& x, float& y) {
    int width = 0, height = 0;
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    x = cssWidth > 0.0 ? static_cast<float>(width / cssWidth) : 1.0f;
    y = cssHeight > 0.0 ? static_cast<float>(height / cssHeight) : 1.0f;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* mouse, void*) {
    float scaleX = 1.0f, scaleY = 1.0f;
    CanvasScale(scaleX, scaleY);
    SDL_Event event{};
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        event.type = SDL_MOUSEMOTION;
        event.motion.x = static_cast<int>(static_cast<float>(mouse->targetX) * scaleX);
        event.motion.y = static_cast<int>(static_cast<float>(mouse->targetY) * scaleY);
        event.motion.xrel = static_cast<int>(mouse->movementX);
        event.motion.yrel = static_cast<int>(mouse->movementY);
    } else if (type == EMSCRIPTEN_EVENT_MOUSELEAVE) {
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_LEAVE;
    } else {
        event.type = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = mouse->button == 2 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        event.button.x = static_cast<int>(static_cast<float>(mouse->targetX) * scaleX);
        event.button.y = static_cast<int>(static_cast<float>(mouse->targetY) * scaleY);
    }
    QueueEvent(event);
    return EM_TRUE;
}

void End(int result) {
    if (game->ended) return;
    game->ended = true;
    game->result = result;
    Log("salvo: the game ended after " + std::to_string(game->frames) + " frames" +
        (result == 0 ? "" : " (failed)"));
    emscripten_cancel_main_loop();
    salvo_web_ended(result);
}

// One step of the game, from the frame's time in milliseconds.
void Advance(double nowMs) {
    Game& g = *game;
    if (g.bot) {
        g.bot->Tick();
        if (g.bot->Done()) g.scene->SetQuitRequested();
    }
    double step = 1.0 / g.headset.CurrentRefreshRate();
    if (g.lastTime >= 0.0) step = std::clamp((nowMs - g.lastTime) / 1000.0, 0.0, kLongestStep);
    g.lastTime = nowMs;
    // A faster clock takes whole steps of the usual length, not longer ones.
    const double scale = g.settings.timeScale;
    const int steps = std::max(1, static_cast<int>(std::ceil(scale)));
    for (int i = 0; i < steps; ++i) g.scene->Step(step * scale / steps);
    g.audio->Update(*g.scene);
    // A first session pins the server's key: the pin goes to the browser's storage.
    const bool connected = g.scene->seams.network->IsConnected();
    if (connected && !g.wasConnected) salvo_web_persist();
    g.wasConnected = connected;
    ++g.frames;
    if (g.frames == 1) g.firstFrameMs = emscripten_get_now();
    const bool limit = g.options.frames && g.frames >= static_cast<long long>(*g.options.frames);
    if (g.scene->QuitRequested() || g.headset.QuitRequested() || limit)
        End(g.bot && g.bot->Stuck() ? 1 : 0);
}

void TakeEvents() {
    Game& g = *game;
    for (const SDL_Event& event : g.events) {
        g.headset.HandleEvent(event);
        if (!g.headset.Immersive()) g.input.HandleEvent(event);
    }
    g.events.clear();
}

void FlatFrame() {
    Game& g = *game;
    if (g.ended || g.headset.Immersive()) return;
    g.headset.BeginFrame(false);
    TakeEvents();
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    g.input.Apply(*g.scene, width, height);
    Advance(emscripten_get_now());
    if (g.ended) return;
    g.renderer.Render(*g.scene, width, height);
    g.scene->renderFigures = g.renderer.Figures();
    if (g.probe) {
        g.probe = false;
        const Camera* main = FindMainCamera(*g.scene);
        g.drawnShares = {main != nullptr ? DrawnShare(0, 0, width, height, main->clearColor) : 0.0};
    }
}

std::string PageHost() {
    char* host = emscripten_run_script_string("location.hostname || '127.0.0.1'");
    return host != nullptr ? host : "127.0.0.1";
}

std::vector<std::string> PageArguments(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.empty()) arguments.emplace_back("salvo");
    return arguments;
}

}  // namespace
}  // namespace salvo

using namespace salvo;

extern "C" {

// The immersive session began: the flat page's loop rests while the session's frames run.
EMSCRIPTEN_KEEPALIVE void salvo_web_xr_began(const float* rates, int count, float current) {
    if (game == nullptr || game->ended) return;
    emscripten_pause_main_loop();
    game->headset.EnterImmersive(std::vector<float>(rates, rates + count), current);
    game->lastTime = -1.0;
}

EMSCRIPTEN_KEEPALIVE void salvo_web_xr_ended() {
    if (game == nullptr) return;
    game->headset.LeaveImmersive();
    game->lastTime = -1.0;
    if (!game->ended) emscripten_resume_main_loop();
}

EMSCRIPTEN_KEEPALIVE float* salvo_web_xr_buffer() {
    return game != nullptr ? game->xrFrame : nullptr;
}

EMSCRIPTEN_KEEPALIVE void salvo_web_xr_frame(double timeMs) {
    if (game == nullptr || game->ended) return;
    Game& g = *game;
    const float* frame = g.xrFrame;
    const int views = static_cast<int>(frame[XrSlot::kViews]);
    if (views > 0 && g.head != nullptr) {
        const GamePose inScene =
            Compose(g.seatInScene, g.headset.Seat().SeatHead(PoseAt(frame + XrSlot::kHead)));
        g.head->transform().localPosition = inScene.position;
        g.head->transform().localRotation = inScene.rotation;
    }
    g.headset.BeginFrame(frame[XrSlot::kSqueezed] != 0.0f);
    TakeEvents();
    if (frame[XrSlot::kHasAim] != 0.0f) {
        const Ray ray = AimRay(g.sceneOfLocal, g.headset.Seat(), PoseAt(frame + XrSlot::kAim));
        g.scene->Pointer().SetRay(ray.origin, ray.direction);
    }
    for (int i = 0; i < static_cast<int>(frame[XrSlot::kSelects]); ++i) {
        if (g.scene->Pointer().Hovered() != nullptr) g.headset.Pulse(HapticPulse::Press);
        g.scene->Pointer().Click();
    }
    ++g.immersiveFrames;
    Advance(timeMs);
    if (g.ended || views == 0) return;

    const auto framebuffer = static_cast<unsigned>(frame[XrSlot::kFramebuffer]);
    g.renderer.RenderOffscreen(*g.scene);
    const Camera* main = FindMainCamera(*g.scene);
    const bool probe = g.probe;
    g.probe = false;
    g.eyesDrawn = 0;
    std::vector<EyeView> eyes;
    for (int i = 0; i < views; ++i) {
        const float* view = frame + XrSlot::kFirstView + i * XrSlot::kViewSize;
        const float* projection = view + 11;
        const GamePose pose = Compose(g.sceneOfLocal, g.headset.Seat().Seat(PoseAt(view + 4)));
        EyeView& eye = eyes.emplace_back();
        eye.framebuffer = framebuffer;
        eye.x = static_cast<int>(view[0]);
        eye.y = static_cast<int>(view[1]);
        eye.width = std::max(1, static_cast<int>(view[2]));
        eye.height = std::max(1, static_cast<int>(view[3]));
        eye.position = pose.position;
        eye.rotation = pose.rotation;
        // A perspective projection's columns give back the tangents of its four edges.
        eye.angleLeft = std::atan((projection[8] - 1.0f) / projection[0]);
        eye.angleRight = std::atan((projection[8] + 1.0f) / projection[0]);
        eye.angleDown = std::atan((projection[9] - 1.0f) / projection[5]);
        eye.angleUp = std::atan((projection[9] + 1.0f) / projection[5]);
    }
    const bool bothEyes =
        frame[XrSlot::kBothEyes] != 0.0f && views == 2 && g.renderer.BothEyesInOnePass();
    const auto eyesTexture = static_cast<unsigned>(frame[XrSlot::kEyesTexture]);
    // A multiview framebuffer cannot be read: each eye is read from its own layer.
    const auto readEye = [&](int i, const std::function<void()>& read) {
        if (!bothEyes) {
            read();
            return;
        }
        GLuint layer = 0;
        glGenFramebuffers(1, &layer);
        glBindFramebuffer(GL_FRAMEBUFFER, layer);
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, eyesTexture, 0, i);
        read();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &layer);
    };
    const double start = emscripten_get_now();
    for (int i = 0; i < views; ++i) {
        const EyeView& eye = eyes[static_cast<std::size_t>(i)];
        if (bothEyes && i == 0) g.renderer.RenderEyes(*g.scene, eyes[0], eyes[1]);
        if (!bothEyes) g.renderer.RenderEye(*g.scene, eye);
        // A benchmark waits for the picture, not only for the commands that draw it: WebGL's
        // finish returns at once, a read waits.
        if (g.finishEyes)
            readEye(i, [&] {
                unsigned char pixel[4];
                glReadPixels(bothEyes ? 0 : eye.x, bothEyes ? 0 : eye.y, 1, 1, GL_RGBA,
                             GL_UNSIGNED_BYTE, pixel);
            });
        ++g.eyeRenders;
        ++g.eyesDrawn;
        if (probe)
            readEye(i, [&] {
                g.drawnShares.push_back(
                    main != nullptr ? DrawnShare(bothEyes ? 0 : eye.x, bothEyes ? 0 : eye.y,
                                                 eye.width, eye.height, main->clearColor)
                                    : 0.0);
            });
    }
    g.eyeMsTotal += emscripten_get_now() - start;
    g.scene->renderFigures = g.renderer.Figures();
    g.stereoDraws = g.renderer.StereoDraws();
    g.bothEyesInOnePass = bothEyes;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Whether this context can draw both eyes in one pass, asked by the page once per session.
EMSCRIPTEN_KEEPALIVE int salvo_web_xr_both_eyes() {
    return game != nullptr && game->renderer.BothEyesInOnePass() ? 1 : 0;
}

// Asks for the drawn share of the next frame's picture (each eye's, in a session).
EMSCRIPTEN_KEEPALIVE void salvo_web_probe() {
    if (game == nullptr) return;
    game->probe = true;
    game->drawnShares.clear();
}

// For a benchmark: each eye's time from here on includes the GPU's work.
EMSCRIPTEN_KEEPALIVE void salvo_web_time_eyes() {
    if (game == nullptr) return;
    game->finishEyes = true;
    game->eyeMsTotal = 0.0;
    game->eyeRenders = 0;
}

// Where the game is, for the page and its tests, as JSON.
EMSCRIPTEN_KEEPALIVE const char* salvo_web_state() {
    static std::string state;
    if (game == nullptr) return "{}";
    Game& g = *game;
    std::string screens;
    for (const char* name :
         {SceneNames::kMenuScreen, SceneNames::kPlacementScreen, SceneNames::kEnemyScreen,
          SceneNames::kPlayerScreen, SceneNames::kWonScreen, SceneNames::kLostScreen,
          SceneNames::kLeaderboardScreen, SceneNames::kMultiplayerMenuScreen,
          "MultiplayerWonScreen", "MultiplayerLostScreen", SceneNames::kNameScreen,
          SceneNames::kReplayScreen}) {
        const SceneObject* screen = FindSceneObject(*g.scene, name);
        if (screen != nullptr && screen->activeInHierarchy())
            screens += (screens.empty() ? "" : ",") + Json(name);
    }
    std::string shares;
    for (double share : g.drawnShares)
        shares += (shares.empty() ? "" : ",") + std::to_string(share);
    const Camera* head = g.head;
    const glm::vec3 headAt = head != nullptr ? head->transform().GetPosition() : glm::vec3(0.0f);
    const glm::vec3 headForward =
        head != nullptr ? head->transform().Forward() : glm::vec3(0.0f, 0.0f, 1.0f);
    char headText[160];
    std::snprintf(headText, sizeof headText, "[%.4f,%.4f,%.4f],\"headForward\":[%.4f,%.4f,%.4f]",
                  headAt.x, headAt.y, headAt.z, headForward.x, headForward.y, headForward.z);
    const PointerTrigger* hovered = g.scene->Pointer().Hovered();
    // A replay: "" when none plays, "playing", or how the played game ended; and a watch.
    std::string replay;
    std::size_t replayShots = 0;
    for (const ReplayPlayer* player : g.scene->All<ReplayPlayer>())
        if (player->Playing()) {
            replay = player->Finished() ? player->Finished()->result : "playing";
            replayShots = player->ShotsPlayed();
        }
    std::string watch = "\"watching\":false";
    for (const MatchWatcher* watcher : g.scene->All<MatchWatcher>())
        watch = std::string("\"watching\":") + (watcher->Watching() ? "true" : "false") +
                ",\"watchedShots\":" + std::to_string(watcher->ShotsShown()) +
                ",\"watchOver\":" + (watcher->AllShown() ? "true" : "false");
    state =
        "{\"frames\":" + std::to_string(g.frames) +
        ",\"immersiveFrames\":" + std::to_string(g.immersiveFrames) +
        ",\"immersive\":" + (g.headset.Immersive() ? "true" : "false") +
        ",\"ended\":" + (g.ended ? "true" : "false") + ",\"result\":" + std::to_string(g.result) +
        ",\"screens\":[" + screens + "],\"eyes\":" + std::to_string(g.eyesDrawn) + ",\"drawn\":[" +
        shares + "],\"eyeMs\":" +
        std::to_string(g.eyeRenders > 0 ? g.eyeMsTotal / static_cast<double>(g.eyeRenders) : 0.0) +
        ",\"firstFrameMs\":" + std::to_string(g.firstFrameMs) +
        ",\"stereoDraws\":" + std::to_string(g.stereoDraws) +
        ",\"onePass\":" + (g.bothEyesInOnePass ? "true" : "false") +
        ",\"hovered\":" + Json(hovered != nullptr ? hovered->gameObject().name : "") +
        ",\"replay\":" + Json(replay) + ",\"replayShots\":" + std::to_string(replayShots) +
        ",\"timeScale\":" + std::to_string(g.scene->TimeScale()) + "," + watch +
        ",\"head\":" + headText + "}";
    return state.c_str();
}

// Where a scene object is in the immersive session's reference space (x, y, z; WebXR's axes),
// so that a test can aim the controller at it.
EMSCRIPTEN_KEEPALIVE const char* salvo_web_locate(const char* name) {
    static std::string place;
    const SceneObject* object = game != nullptr ? FindSceneObject(*game->scene, name) : nullptr;
    if (object == nullptr) return "null";
    const GamePose inScene{object->transform().GetPosition(), {}};
    const GamePose local = Compose(Inverse(game->sceneOfLocal), inScene);
    char text[96];
    // The game's z is WebXR's mirrored.
    std::snprintf(text, sizeof text, "[%.4f,%.4f,%.4f]", local.position.x, local.position.y,
                  -local.position.z);
    place = text;
    return place.c_str();
}

// Where a scene object shows on the flat page, in canvas pixels from the top left ([x, y]), or
// null when it is behind the camera: what a test points the mouse at.
EMSCRIPTEN_KEEPALIVE const char* salvo_web_project(const char* name) {
    static std::string place;
    const SceneObject* object = game != nullptr ? FindSceneObject(*game->scene, name) : nullptr;
    const Camera* camera = game != nullptr ? FindMainCamera(*game->scene) : nullptr;
    if (object == nullptr || camera == nullptr) return "null";
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const float tanHalf =
        std::tan(glm::radians(WindowFieldOfView(camera->fieldOfView, aspect)) * 0.5f);
    const glm::vec3 local = glm::inverse(camera->transform().GetRotation()) *
                            (object->transform().GetPosition() - camera->transform().GetPosition());
    if (local.z <= 0.0f) return "null";
    // DesktopInput::RayThroughPixel the other way round.
    const float ndcX = local.x / (local.z * tanHalf * aspect);
    const float ndcY = local.y / (local.z * tanHalf);
    char text[64];
    std::snprintf(text, sizeof text, "[%.1f,%.1f]", (ndcX + 1.0f) * 0.5f * width - 0.5f,
                  (1.0f - ndcY) * 0.5f * height - 0.5f);
    place = text;
    return place.c_str();
}

// The text a text object of the scene shows, or null.
EMSCRIPTEN_KEEPALIVE const char* salvo_web_text(const char* name) {
    static std::string text;
    const SceneObject* object = game != nullptr ? FindSceneObject(*game->scene, name) : nullptr;
    const TextMesh* mesh = object != nullptr ? object->GetComponent<TextMesh>() : nullptr;
    if (mesh == nullptr) return "null";
    text = Json(mesh->text);
    return text.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = PageArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    const CommandLineResult parsed =
        ParseCommandLine(static_cast<int>(pointers.size()), pointers.data());
    if (parsed.exitCode) {
        std::cerr << parsed.output << '\n';
        return *parsed.exitCode;
    }
    game = new Game;
    Game& g = *game;
    g.options = parsed.options;
    // The browser's storage holds the data and config folders (the scores, the player's key and
    // the servers' pinned keys).
    setenv("XDG_DATA_HOME", kDataHome, 1);
    setenv("XDG_CONFIG_HOME", kConfigHome, 1);
    g.settings = DefaultSettings();
    // The page's own server: its WebSocket door on the game's port, and its probe file.
    g.settings.serverAddress = PageHost() + ":" + std::to_string(net::kDefaultPort);
    g.settings.probeUrl = "probe.txt";
    ApplyCommandLine(g.options, g.settings);

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0 ||
        emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::cerr << "salvo: this browser has no WebGL 2\n";
        return 1;
    }

    g.session = std::make_unique<GameSession>(g.settings);
    g.scene = &g.session->scene();
    g.scene->seams.vr = &g.headset;

    if (!g.renderer.Initialise(kFontPath, kAssetDir)) return 1;
    g.audio = std::make_unique<WebAudio>(kAssetDir, g.settings.audioMix);
    g.head = FindMainCamera(*g.scene);
    if (g.head != nullptr) {
        g.headset.AttachHead(&g.head->transform());
        g.seatInScene = {g.head->transform().localPosition, g.head->transform().localRotation};
        GamePose parentInWorld;
        if (const Transform* parent = g.head->transform().Parent())
            parentInWorld = {parent->GetPosition(), parent->GetRotation()};
        g.sceneOfLocal = Compose(parentInWorld, g.seatInScene);
    }
    if (SceneObject* readout = g.scene->FindByName(kFrameRateReadout))
        readout->SetActive(g.options.showFrameRate);
    // ?spectate=PIN: straight into watching that room's match.
    if (g.options.spectate)
        for (MatchWatcher* watcher : g.scene->All<MatchWatcher>())
            watcher->WatchAfterStart(*g.options.spectate);
    if (g.options.autoplay) {
        AutoplayBot::Options bot;
        bot.games = g.options.games;
        bot.difficulty = g.options.difficulty.value_or(3);
        bot.seed = g.settings.seed.value_or(1);
        if (g.options.pin) {
            bot.online = AutoplayBot::Online::Private;
            bot.pin = *g.options.pin;
        } else if (g.options.open) {
            bot.online = AutoplayBot::Online::Open;
        }
        g.bot = std::make_unique<AutoplayBot>(*g.scene, bot);
    }

    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseleave_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    salvo_web_xr_offer();
    Log("WebMain: the game runs in the page");
    emscripten_set_main_loop(FlatFrame, 0, EM_FALSE);
    return 0;
}
