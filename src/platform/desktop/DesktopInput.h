// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

union SDL_Event;

namespace salvo {

class Scene;
class Camera;
class SceneObject;
class DesktopVrRuntime;

// A key that presses a scene button: the key aims the pointer at the object of that name and
// pulls the trigger, as a player with a controller would.
struct KeyBinding {
    int keycode;
    std::string objectName;
    const char* help;
};

// The keys for people without a pointer. Backspace presses the scene's back button; Escape is
// the controller's back button itself (DesktopVrRuntime).
[[nodiscard]] const std::vector<KeyBinding>& DesktopKeyBindings();

// A grid the arrow keys move over: the squares of that name under the screen of that name.
struct KeyGrid {
    std::string screen;
    std::string square;
};

// The grids of the keyboard's cursor, the first whose screen shows taking the keys.
[[nodiscard]] const std::vector<KeyGrid>& DesktopKeyGrids();

// The scene object of the frame-rate readout, which F3 shows and hides.
inline constexpr const char* kFrameRateReadout = "FPSText";

// One line of the keys the desktop build adds to the headset's controls, held below the view by
// the head so that it is always in sight.
void AddKeyHints(Scene& scene, Camera& head, float aspect);

// The mouse as the pointer controller: the ray starts at the main camera and goes through the
// cursor; the left button is the trigger; dragging with the right button turns the seated head.
// Without a mouse, the arrow keys move a cursor over the grid on screen and Tab moves between
// the buttons on screen; the pointer aims at what the cursor is on, and Space (or Enter, where
// no key's own button shows) pulls the trigger.
class DesktopInput {
public:
    void HandleEvent(const SDL_Event& event);
    // Sends this frame's ray and clicks to the scene's pointer system; call before Scene::Step.
    void Apply(Scene& scene, int width, int height);

    // The world ray through a window pixel for the given camera (x right, y down, in pixels).
    static void RayThroughPixel(const Camera& camera, float x, float y, int width, int height,
                                glm::vec3& origin, glm::vec3& direction);

private:
    enum class Aim { Mouse, Grid, Button };
    [[nodiscard]] SceneObject* KeyboardTarget(Scene& scene);

    Aim aim_ = Aim::Mouse;
    int gridColumn_ = 4;
    int gridRow_ = 4;
    const SceneObject* gridScreen_ = nullptr;
    int tabs_ = 0;
    SceneObject* focused_ = nullptr;
    int triggers_ = 0;
    float mouseX_ = -1.0f;
    float mouseY_ = -1.0f;
    bool mouseInside_ = false;
    int clicks_ = 0;
    // Keys pressed and not yet applied, as SDL key codes.
    std::vector<int> pressedKeys_;
    // Arrow presses not yet applied, as column and row steps.
    std::vector<std::pair<int, int>> gridSteps_;
    bool looking_ = false;
    bool toggleFrameRate_ = false;
    float lookYaw_ = 0.0f;
    float lookPitch_ = 0.0f;
};

// The first enabled camera that draws to the window (the player's head), or nullptr.
[[nodiscard]] Camera* FindMainCamera(Scene& scene);

}  // namespace salvo
