// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/DesktopInput.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/desktop/WindowView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

namespace salvo {
namespace {
constexpr float kLookDegreesPerPixel = 0.2f;
constexpr float kMaxPitch = 80.0f;
}  // namespace

const std::vector<KeyBinding>& DesktopKeyBindings() {
    static const std::vector<KeyBinding> bindings = [] {
        std::vector<KeyBinding> keys = {
            {SDLK_r, "RotateButton", "R: rotate the ship being placed"},
            {SDLK_f, "RandomFleetButton", "F: place a random fleet"},
            {SDLK_RETURN, "ReadyButton", "Enter: confirm the fleet (ready)"},
            {SDLK_KP_ENTER, "ReadyButton", "Keypad Enter: confirm the fleet (ready)"},
            {SDLK_BACKSPACE, "BackButton", "Backspace: back to the menu"},
            // Screens with a back button of their own.
            {SDLK_BACKSPACE, "LeaderboardBackButton", "Backspace: back to the menu"},
            {SDLK_BACKSPACE, "NoConnectionBackButton", "Backspace: back to the menu"},
            {SDLK_BACKSPACE, "LostConnectionBackButton", "Backspace: back to the menu"},
            {SDLK_BACKSPACE, "ServerIdentityBackButton", "Backspace: back to the menu"},
            {SDLK_BACKSPACE, "ReplayBackButton", "Backspace: back to the menu"},
            // A replay's speeds, pause and step.
            {SDLK_1, "ReplaySpeed1Button", "1, 2, 4: replay speed"},
            {SDLK_2, "ReplaySpeed2Button", "1, 2, 4: replay speed"},
            {SDLK_4, "ReplaySpeed4Button", "1, 2, 4: replay speed"},
            {SDLK_p, "ReplayPauseButton", "P: pause or play the replay"},
            {SDLK_n, "ReplayStepButton", "N: the next shot"},
        };
        // The PIN pads of the create and join screens; one shows at a time.
        for (const std::string pad : {"NewGamePinPad", "JoinPinPad"}) {
            for (int digit = 0; digit <= 9; ++digit)
                keys.push_back(
                    {SDLK_0 + digit, pad + "Key" + std::to_string(digit), "0-9: type a PIN"});
            keys.push_back({SDLK_DELETE, pad + "Delete", "Delete: remove the PIN's last digit"});
        }
        // Quick chat in a room: T opens the panel, 1 to 8 say its phrases while it shows.
        keys.push_back({SDLK_t, "QuickChatButton", "T: quick chat"});
        for (int line = 1; line <= 8; ++line)
            keys.push_back({SDLK_0 + line, "QuickChatLine" + std::to_string(line),
                            "1-8: say a quick-chat line"});
        // The name panel's keys, last: while it shows, no other button of these keys does.
        for (char c = 'a'; c <= 'z'; ++c)
            keys.push_back({SDLK_a + (c - 'a'), std::string("NameKey") + c, "A-Z: type a name"});
        for (char c = '0'; c <= '9'; ++c)
            keys.push_back({SDLK_0 + (c - '0'), std::string("NameKey") + c, "0-9: type a name"});
        keys.push_back({SDLK_BACKSPACE, "NameDeleteKey", "Backspace: delete"});
        keys.push_back({SDLK_RETURN, "NameDoneButton", "Enter: done"});
        keys.push_back({SDLK_KP_ENTER, "NameDoneButton", "Enter: done"});
        return keys;
    }();
    return bindings;
}

const std::vector<KeyGrid>& DesktopKeyGrids() {
    static const std::vector<KeyGrid> grids = {{"PlacementScreen", "PlacementSquare"},
                                               {"EnemyScreen", "EnemySquare"}};
    return grids;
}

namespace {

bool Shown(const SceneObject* object) {
    return object != nullptr && !object->IsDestroyed() && object->activeInHierarchy();
}

// The squares of the first grid on screen, column by column from the left, each column from the
// top; empty when no grid shows. The grids are square, so the count gives their size.
std::vector<SceneObject*> GridOnScreen(Scene& scene, const SceneObject*& screenOut, int& size) {
    for (const KeyGrid& grid : DesktopKeyGrids()) {
        SceneObject* screen = scene.FindByName(grid.screen);
        if (!Shown(screen)) continue;
        std::vector<SceneObject*> squares;
        for (Transform* child : screen->transform().Children())
            if (child->Object().name == grid.square && Shown(&child->Object()))
                squares.push_back(&child->Object());
        size = static_cast<int>(std::lround(std::sqrt(static_cast<double>(squares.size()))));
        if (size == 0 || size * size != static_cast<int>(squares.size())) continue;
        // Columns lie apart along x; within one, rows go down along y.
        std::sort(squares.begin(), squares.end(), [](SceneObject* a, SceneObject* b) {
            return a->transform().GetPosition().x < b->transform().GetPosition().x;
        });
        for (int column = 0; column < size; ++column)
            std::sort(squares.begin() + column * size, squares.begin() + (column + 1) * size,
                      [](SceneObject* a, SceneObject* b) {
                          return a->transform().GetPosition().y > b->transform().GetPosition().y;
                      });
        screenOut = screen;
        return squares;
    }
    screenOut = nullptr;
    size = 0;
    return {};
}

// The buttons on screen, in reading order: top to bottom, then left to right. The grids' squares
// are the arrow keys' business.
std::vector<SceneObject*> ButtonsOnScreen(Scene& scene) {
    std::vector<SceneObject*> buttons;
    for (PointerTrigger* trigger : scene.All<PointerTrigger>()) {
        SceneObject& object = trigger->gameObject();
        if (!trigger->enabled || !Shown(&object)) continue;
        const bool square =
            std::any_of(DesktopKeyGrids().begin(), DesktopKeyGrids().end(),
                        [&](const KeyGrid& grid) { return object.name == grid.square; });
        if (!square) buttons.push_back(&object);
    }
    std::sort(buttons.begin(), buttons.end(), [](SceneObject* a, SceneObject* b) {
        const glm::vec3 pa = a->transform().GetPosition();
        const glm::vec3 pb = b->transform().GetPosition();
        // Rows of buttons are a few centimetres apart; ones level within 1 cm share a row.
        if (std::abs(pa.y - pb.y) > 0.01f) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return buttons;
}

}  // namespace

SceneObject* DesktopInput::KeyboardTarget(Scene& scene) {
    if (aim_ == Aim::Grid) {
        const SceneObject* screen = nullptr;
        int size = 0;
        const std::vector<SceneObject*> squares = GridOnScreen(scene, screen, size);
        if (squares.empty()) return nullptr;
        // A grid that just came up starts the cursor in its middle.
        if (screen != gridScreen_) {
            gridScreen_ = screen;
            gridColumn_ = gridRow_ = size / 2 - 1;
        }
        for (const auto& [columns, rows] : gridSteps_) {
            gridColumn_ = std::clamp(gridColumn_ + columns, 0, size - 1);
            gridRow_ = std::clamp(gridRow_ + rows, 0, size - 1);
        }
        gridSteps_.clear();
        return squares[static_cast<std::size_t>(gridColumn_ * size + gridRow_)];
    }
    if (aim_ == Aim::Button) {
        const std::vector<SceneObject*> buttons = ButtonsOnScreen(scene);
        if (buttons.empty()) return nullptr;
        auto at = std::find(buttons.begin(), buttons.end(), focused_);
        // The focus starts on the first button, and stays on its button while it shows.
        std::size_t index =
            at == buttons.end() ? 0 : static_cast<std::size_t>(at - buttons.begin());
        if (at == buttons.end() && tabs_ > 0) --tabs_;
        index = (index + static_cast<std::size_t>(tabs_)) % buttons.size();
        tabs_ = 0;
        focused_ = buttons[index];
        return focused_;
    }
    return nullptr;
}

void AddKeyHints(Scene& scene, Camera& head, float aspect) {
    SceneObject& hints = scene.CreateObject("DesktopKeyHints");
    hints.transform().SetParent(&head.transform(), false);
    // Just above the bottom edge of the view, whatever the field of view.
    constexpr float kDistance = 1.5f;
    const float halfHeight =
        kDistance * std::tan(glm::radians(WindowFieldOfView(head.fieldOfView, aspect)) * 0.5f);
    hints.transform().localPosition = {0.0f, -0.955f * halfHeight, kDistance};
    auto& text = hints.AddComponent<TextMesh>();
    const std::string first =
        "Right-drag: look    Home: recentre    Arrows, Tab: move    Space: press";
    const std::string second =
        "R: rotate    F: random fleet    Enter: ready    Backspace: menu    0-9: PIN    T: chat    "
        "F3: fps";
    // About half a character size per character of this font: a window too narrow for one line
    // at the full size takes two, and one narrower still smaller letters, never a line cut at
    // its edges.
    constexpr float kCharacterWidth = 0.47f;
    constexpr float kFullSize = 0.04f;
    const auto width = [&](std::size_t length) {
        return kCharacterWidth * static_cast<float>(length) + 0.5f;
    };
    const float oneLine = width(first.size() + 4 + second.size());
    const bool twoLines = 1.9f * aspect / oneLine < kFullSize;
    text.text = twoLines ? first + "\n" + second : first + "    " + second;
    const float characters = twoLines ? width(std::max(first.size(), second.size())) : oneLine;
    const float lines = twoLines ? 2.0f : 1.0f;
    text.characterSize =
        std::min(kFullSize * halfHeight, 1.9f * halfHeight * aspect / characters);
    hints.transform().localPosition.y += (lines - 1.0f) * 0.5f * text.characterSize;
    text.color = {0.9f, 0.95f, 1.0f, 1.0f};
    // A dark band behind the line keeps it readable over the pale sand.
    SceneObject& band = scene.CreateObject("DesktopKeyHintsBand");
    band.transform().SetParent(&hints.transform(), false);
    band.transform().localPosition = {0.0f, 0.0f, 0.01f};
    band.transform().localScale = {characters * text.characterSize,
                                   (lines + 0.6f) * text.characterSize, 1.0f};
    auto& backing = band.AddComponent<MeshRenderer>();
    backing.mesh = PrimitiveMesh::Quad;
    backing.material =
        scene.CreateMaterial("DesktopKeyHintsBand", "Unlit", {0.0f, 0.04f, 0.08f, 0.7f});
}

Camera* FindMainCamera(Scene& scene) {
    for (Camera* camera : scene.All<Camera>())
        if (camera->enabled && camera->renderTarget.empty() &&
            camera->gameObject().activeInHierarchy())
            return camera;
    return nullptr;
}

void DesktopInput::RayThroughPixel(const Camera& camera, float x, float y, int width, int height,
                                   glm::vec3& origin, glm::vec3& direction) {
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const float tanHalf =
        std::tan(glm::radians(WindowFieldOfView(camera.fieldOfView, aspect)) * 0.5f);
    const float ndcX = 2.0f * (x + 0.5f) / static_cast<float>(std::max(width, 1)) - 1.0f;
    const float ndcY = 1.0f - 2.0f * (y + 0.5f) / static_cast<float>(std::max(height, 1));
    // Camera space of the engine: x right, y up, z forward.
    const glm::vec3 local(ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f);
    origin = camera.transform().GetPosition();
    direction = glm::normalize(camera.transform().GetRotation() * local);
}

void DesktopInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            mouseX_ = static_cast<float>(event.motion.x);
            mouseY_ = static_cast<float>(event.motion.y);
            mouseInside_ = true;
            aim_ = Aim::Mouse;
            if (looking_) {
                lookYaw_ += static_cast<float>(event.motion.xrel) * kLookDegreesPerPixel;
                lookPitch_ += static_cast<float>(event.motion.yrel) * kLookDegreesPerPixel;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            mouseX_ = static_cast<float>(event.button.x);
            mouseY_ = static_cast<float>(event.button.y);
            mouseInside_ = true;
            if (event.button.button == SDL_BUTTON_LEFT) ++clicks_;
            if (event.button.button == SDL_BUTTON_RIGHT) looking_ = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_RIGHT) looking_ = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouseInside_ = false;
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat != 0) break;
            if (event.key.keysym.sym == SDLK_F3) {
                toggleFrameRate_ = true;
                break;
            }
            switch (event.key.keysym.sym) {
                case SDLK_LEFT:
                case SDLK_RIGHT:
                case SDLK_UP:
                case SDLK_DOWN: {
                    const SDL_Keycode key = event.key.keysym.sym;
                    gridSteps_.push_back({key == SDLK_LEFT    ? -1
                                          : key == SDLK_RIGHT ? 1
                                                              : 0,
                                          key == SDLK_UP     ? -1
                                          : key == SDLK_DOWN ? 1
                                                             : 0});
                    aim_ = Aim::Grid;
                    return;
                }
                case SDLK_TAB:
                    tabs_ += (event.key.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1;
                    aim_ = Aim::Button;
                    return;
                case SDLK_SPACE:
                    ++triggers_;
                    return;
                default:
                    break;
            }
            for (const KeyBinding& binding : DesktopKeyBindings())
                if (binding.keycode == event.key.keysym.sym) {
                    pressedKeys_.push_back(event.key.keysym.sym);
                    break;
                }
            break;
        default:
            break;
    }
}

void DesktopInput::Apply(Scene& scene, int width, int height) {
    Camera* camera = FindMainCamera(scene);
    if (camera != nullptr && (lookYaw_ != 0.0f || lookPitch_ != 0.0f)) {
        // Yaw about the world's vertical, pitch about the head's own right axis.
        Transform& head = camera->transform();
        const glm::vec3 euler = head.GetLocalEulerAngles();
        float pitch = euler.x > 180.0f ? euler.x - 360.0f : euler.x;
        const float wantedPitch = std::clamp(pitch + lookPitch_, -kMaxPitch, kMaxPitch);
        const glm::quat yaw = glm::angleAxis(glm::radians(lookYaw_), glm::vec3(0, 1, 0));
        const glm::quat tilt =
            glm::angleAxis(glm::radians(wantedPitch - pitch), glm::vec3(1, 0, 0));
        head.localRotation = glm::normalize(yaw * head.localRotation * tilt);
        lookYaw_ = 0.0f;
        lookPitch_ = 0.0f;
    }

    if (toggleFrameRate_) {
        toggleFrameRate_ = false;
        if (SceneObject* readout = scene.FindByName(kFrameRateReadout))
            readout->SetActive(!readout->activeSelf());
    }

    SceneObject* keyboardTarget = aim_ == Aim::Mouse ? nullptr : KeyboardTarget(scene);
    const auto pressTarget = [&scene, keyboardTarget] {
        scene.Pointer().AimAt(*keyboardTarget);
        scene.Pointer().Click();
    };
    // One key press per frame: the pointer system dispatches clicks to the latest ray only.
    if (!pressedKeys_.empty()) {
        const int key = pressedKeys_.front();
        pressedKeys_.erase(pressedKeys_.begin());
        const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
        // A key may stand for several buttons that are never on screen together: the first
        // that shows is pressed.
        const std::string* first = nullptr;
        for (const KeyBinding& binding : DesktopKeyBindings()) {
            if (binding.keycode != key) continue;
            if (first == nullptr) first = &binding.objectName;
            SceneObject* button = scene.FindByName(binding.objectName);
            if (button != nullptr && button->activeInHierarchy()) {
                scene.Pointer().AimAt(*button);
                scene.Pointer().Click();
                return;
            }
        }
        // Enter's own buttons (ready, the name's done) go first, whatever Tab chose: after a Tab
        // to "Random fleet", Enter on a placed fleet would deal a new one. Elsewhere it presses
        // what Tab chose, as Space does.
        if (enter && keyboardTarget != nullptr) {
            pressTarget();
            return;
        }
        Log("DesktopInput::Apply: no active button named \"" + *first + "\"");
        return;
    }

    if (keyboardTarget != nullptr) {
        scene.Pointer().AimAt(*keyboardTarget);
        for (; triggers_ > 0; --triggers_) scene.Pointer().Click();
        return;
    }
    // Space with the mouse aiming is its left button.
    clicks_ += triggers_;
    triggers_ = 0;

    if (camera == nullptr || !mouseInside_) return;
    glm::vec3 origin;
    glm::vec3 direction;
    RayThroughPixel(*camera, mouseX_, mouseY_, width, height, origin, direction);
    scene.Pointer().SetRay(origin, direction);
    for (; clicks_ > 0; --clicks_) scene.Pointer().Click();
}

}  // namespace salvo
