// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <SDL.h>
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopVrRuntime.h"
#include "platform/desktop/WindowView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "support/SceneSteps.h"

namespace salvo {
namespace {

// Drives the desktop input and runtime with hand-made SDL events, with no window or event loop,
// and checks what reaches the scene. An event given to DesktopInput has its effect once Apply has
// run for a frame and the scene has then stepped; the fixture's Frame keeps that order. Clicks are
// counted by callbacks on the buttons, so a passing test covers the whole way from event to
// pointer to trigger. The later tests need no fixture: they check the field of view chosen for a
// window's shape, and a runtime whose state changes directly in HandleEvent and is renewed by
// BeginFrame.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

SDL_Event MouseMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// SDL marks the events it sends while a key is held with a non-zero repeat, so Key(k, 1) stands
// for a held key and Key(k) for a fresh press.
SDL_Event Key(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

// A seated head and a clickable button straight ahead, another one up and to the right.
class DesktopInputTest : public ::testing::Test {
protected:
    // The head sits at z = -5 and looks along +z, so both buttons lie 5 units in front of it. The
    // pointers kept here refer to objects that belong to the fixture's scene and stay valid as
    // long as it does.
    void SetUp() override {
        SetLogToStderr(false);
        SceneObject& head = scene.CreateObject("Head");
        head.transform().localPosition = {0.0f, 1.0f, -5.0f};
        camera = &head.AddComponent<Camera>();
        ahead = &AddButton("AheadButton", {0.0f, 1.0f, 0.0f}, aheadClicks);
        upRight = &AddButton("UpRightButton", {2.0f, 2.5f, 0.0f}, upRightClicks);
    }
    void TearDown() override { SetLogToStderr(true); }

    // The collider gives the pointer something to hit and the trigger gives the click somewhere to
    // go. The callback holds a reference to the counter, so no click may arrive once the counter
    // is out of scope; tests with local counters run their frames inside the same body.
    SceneObject& AddButton(const std::string& name, glm::vec3 position, int& clicks) {
        SceneObject& button = scene.CreateObject(name);
        button.transform().localPosition = position;
        button.transform().localScale = {0.5f, 0.5f, 0.1f};
        button.AddComponent<BoxCollider>();
        auto& trigger = button.AddComponent<PointerTrigger>();
        trigger.onPointerClick = [&clicks] { ++clicks; };
        return button;
    }

    // The pixel at which a world point appears, by the same projection the renderer uses.
    glm::vec2 PixelOf(glm::vec3 world) const {
        // Undoing the head's rotation gives the point in eye space, where z is the depth.
        // UpRightButton is at (2, 2.5, 0) and the eye at (0, 1, -5), so local is (2, 1.5, 5). With
        // an aspect of 4/3, ndcX = 2 / (5 * t * 4/3) and ndcY = 1.5 / (5 * t) both come to 0.3 /
        // t, t being tanHalf. The point must lie in front of the eye, as the division by z gives
        // no usable pixel otherwise.
        const glm::vec3 local = glm::inverse(camera->transform().GetRotation()) *
                                (world - camera->transform().GetPosition());
        const float aspect = static_cast<float>(kWidth) / kHeight;
        const float tanHalf =
            std::tan(glm::radians(WindowFieldOfView(camera->fieldOfView, aspect)) * 0.5f);
        const float ndcX = local.x / (local.z * tanHalf * aspect);
        const float ndcY = local.y / (local.z * tanHalf);
        // Window rows count downwards while ndcY grows upwards, hence the 1 - ndcY: a point above
        // the centre gets a y below 300.
        return {(ndcX + 1.0f) * 0.5f * kWidth, (1.0f - ndcY) * 0.5f * kHeight};
    }

    void Frame() {
        // Apply must come before Step, so that the step already works with this frame's cursor and
        // presses. Swapped, each expectation after a single Frame would look one frame too early.
        input.Apply(scene, kWidth, kHeight);
        scene.Step(kFrame);
    }

    Scene scene;
    LogCapture log;
    DesktopInput input;
    Camera* camera = nullptr;
    SceneObject* ahead = nullptr;
    SceneObject* upRight = nullptr;
    int aheadClicks = 0;
    int upRightClicks = 0;
};

TEST_F(DesktopInputTest, CursorAtCentreAimsAlongTheHeadsForward) {
    glm::vec3 origin, direction;
    // A pixel is aimed at through its middle, half a pixel past its integer coordinate. The exact
    // centre of an 800 by 600 window is therefore reached with (399.5, 299.5).
    DesktopInput::RayThroughPixel(*camera, kWidth / 2.0f - 0.5f, kHeight / 2.0f - 0.5f, kWidth,
                                  kHeight, origin, direction);
    EXPECT_NEAR(glm::distance(origin, camera->transform().GetPosition()), 0.0f, 1e-5f);
    // The distance between the two vectors is near zero only if they agree in length as well as
    // direction, so this also requires the ray's direction to be normalised.
    EXPECT_NEAR(glm::distance(direction, camera->transform().Forward()), 0.0f, 1e-5f);

    // A turned head turns the ray with it.
    camera->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    DesktopInput::RayThroughPixel(*camera, kWidth / 2.0f - 0.5f, kHeight / 2.0f - 0.5f, kWidth,
                                  kHeight, origin, direction);
    EXPECT_NEAR(glm::distance(direction, camera->transform().Forward()), 0.0f, 1e-5f);
}

TEST_F(DesktopInputTest, LeftButtonClicksWhatTheCursorPointsAt) {
    const glm::vec2 pixel = PixelOf(upRight->transform().GetPosition());
    input.HandleEvent(MouseMotion(static_cast<int>(pixel.x), static_cast<int>(pixel.y)));
    Frame();
    // Stops the test here when nothing is hovered, since the next line dereferences the result.
    ASSERT_NE(scene.Pointer().Hovered(), nullptr);
    EXPECT_EQ(&scene.Pointer().Hovered()->gameObject(), upRight);
    EXPECT_EQ(upRightClicks, 0) << "pointing is not pulling the trigger";

    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, static_cast<int>(pixel.x),
                                  static_cast<int>(pixel.y)));
    Frame();
    EXPECT_EQ(upRightClicks, 1);
    EXPECT_EQ(aheadClicks, 0);

    // Other buttons are not the trigger.
    input.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, kWidth / 2, kHeight / 2));
    // The middle press was made at the window's centre, which is where AheadButton appears, so
    // taking it for the trigger could show up as a click there. The count of 1 for the other
    // button also shows that the earlier left press is not repeated in later frames.
    Frame();
    EXPECT_EQ(aheadClicks, 0);
    EXPECT_EQ(upRightClicks, 1);
}

TEST_F(DesktopInputTest, KeysPressTheirNamedButtonsThroughThePointer) {
    int rotates = 0;
    int readies = 0;
    int backs = 0;
    AddButton("RotateButton", {-2.0f, 0.0f, 0.0f}, rotates);
    AddButton("ReadyButton", {-1.0f, 0.0f, 0.0f}, readies);
    SceneObject& back = AddButton("BackButton", {1.0f, 0.0f, 0.0f}, backs);
    // Both keys are queued before a single frame has run. Three frames follow so that each press
    // has time to get through and a second click caused by the auto-repeat would be counted too.
    input.HandleEvent(Key(SDLK_r));
    input.HandleEvent(Key(SDLK_r, 1));  // auto-repeat of a held key
    input.HandleEvent(Key(SDLK_RETURN));
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(rotates, 1);
    EXPECT_EQ(readies, 1);

    // The button still exists but is inactive, so the key must find nothing to press and leave a
    // log line that names the button it looked for.
    back.SetActive(false);
    input.HandleEvent(Key(SDLK_BACKSPACE));
    Frame();
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(log.Contains("DesktopInput::Apply: no active button named \"BackButton\""));
}

// A key that stands for buttons of several screens presses the one that shows.
TEST_F(DesktopInputTest, ADigitPressesTheKeyOfThePinPadOnScreen) {
    int created = 0;
    int joined = 0;
    // The inactive key is created before the active one, so a lookup that stopped at the first
    // known name without asking whether it shows would fail here.
    SceneObject& create = AddButton("NewGamePinPadKey7", {-1.0f, 0.0f, 0.0f}, created);
    AddButton("JoinPinPadKey7", {1.0f, 0.0f, 0.0f}, joined);
    create.SetActive(false);
    input.HandleEvent(Key(SDLK_7));
    Frame();
    EXPECT_EQ(created, 0);
    EXPECT_EQ(joined, 1);
}

// Enter confirms a placed fleet whatever Tab chose last; with no ready button on screen it
// presses the chosen button.
TEST_F(DesktopInputTest, EnterPressesReadyWhereItShowsElseWhatTabChose) {
    int readies = 0;
    SceneObject& ready = AddButton("ReadyButton", {-1.0f, 0.0f, 0.0f}, readies);
    input.HandleEvent(Key(SDLK_TAB));
    Frame();
    ASSERT_NE(scene.Pointer().Hovered(), nullptr);
    // Any of the three buttons could come first in the Tab order, so the test reads which one was
    // chosen. If it were the ready button, the two meanings of Enter could not be told apart.
    const std::string chosen = scene.Pointer().Hovered()->gameObject().name;
    ASSERT_NE(chosen, "ReadyButton") << "the first Tab chose the ready button; move it";
    input.HandleEvent(Key(SDLK_RETURN));
    Frame();
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(aheadClicks + upRightClicks, 0);

    ready.SetActive(false);
    input.HandleEvent(Key(SDLK_RETURN));
    Frame();
    EXPECT_EQ(readies, 1);
    // The sum is used because Tab may have chosen either button. It also shows that the choice
    // outlives the Enter that went to the ready button.
    EXPECT_EQ(aheadClicks + upRightClicks, 1) << chosen << " was chosen by Tab";
}

TEST_F(DesktopInputTest, F3ShowsAndHidesTheFrameRateReadout) {
    SceneObject& readout = scene.CreateObject(kFrameRateReadout);
    readout.SetActive(false);
    input.HandleEvent(Key(SDLK_F3));
    Frame();
    EXPECT_TRUE(readout.activeSelf());
    input.HandleEvent(Key(SDLK_F3, 1));  // held: no second toggle
    Frame();
    EXPECT_TRUE(readout.activeSelf());
    input.HandleEvent(Key(SDLK_F3));
    Frame();
    EXPECT_FALSE(readout.activeSelf());
}

// The layout's width stays in sight in any window: a narrower one sees as far to the sides as a
// 16:9 one does, and shows more above and below instead.
TEST(WindowFieldOfViewTest, ANarrowerWindowSeesAsFarToTheSides) {
    // Half the width seen at distance 1. For 60 degrees at 16:9 it is tan(30°) * 16/9, about
    // 1.026. A square window needs tan(fov / 2) = 1.026 to match it, so its vertical field of view
    // grows to about 91.5 degrees.
    const auto halfWidth = [](float aspect) {
        return std::tan(glm::radians(WindowFieldOfView(60.0f, aspect)) * 0.5f) * aspect;
    };
    for (const float aspect : {4.0f / 3.0f, 5.0f / 4.0f, 1.0f, 9.0f / 16.0f}) {
        EXPECT_NEAR(halfWidth(aspect), halfWidth(kLayoutAspect), 1e-4f) << aspect;
        EXPECT_GT(WindowFieldOfView(60.0f, aspect), 60.0f) << aspect;
    }
    EXPECT_FLOAT_EQ(WindowFieldOfView(60.0f, kLayoutAspect), 60.0f);
    EXPECT_FLOAT_EQ(WindowFieldOfView(60.0f, 21.0f / 9.0f), 60.0f) << "wider keeps the camera's";
}

TEST(DesktopVrRuntimeTest, EscapeIsTheBackButtonForOneFrame) {
    DesktopVrRuntime vr;
    EXPECT_FALSE(vr.AvailableRefreshRates().empty());
    EXPECT_TRUE(vr.IsDevelopmentRun());
    // BeginFrame clears the press of the frame before, so events have to be handed over after it.
    // An Escape delivered before it would be lost.
    vr.BeginFrame();
    vr.HandleEvent(Key(SDLK_ESCAPE));
    EXPECT_TRUE(vr.BackButtonPressed());
    vr.BeginFrame();
    EXPECT_FALSE(vr.BackButtonPressed());
    vr.HandleEvent(Key(SDLK_ESCAPE, 1));
    EXPECT_FALSE(vr.BackButtonPressed()) << "holding the key is not a new press";
}

TEST(DesktopVrRuntimeTest, ClosingTheWindowQuitsAndRecentreRestoresTheHead) {
    DesktopVrRuntime vr;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_FALSE(vr.QuitRequested());
    vr.HandleEvent(close);
    EXPECT_TRUE(vr.QuitRequested());

    Scene scene;
    SceneObject& head = scene.CreateObject("Head");
    // The seated pose is tilted by 5 degrees so that restoring it differs from merely resetting
    // the rotation to zero. It has to be set before AttachHead, which is when the runtime learns
    // the pose it goes back to.
    head.transform().SetLocalEulerAngles({5.0f, 0.0f, 0.0f});
    const glm::quat seated = head.transform().localRotation;
    vr.AttachHead(&head.transform());
    head.transform().SetLocalEulerAngles({20.0f, 70.0f, 0.0f});
    vr.Recenter();
    // The dot product of two unit quaternions is 1 when they are equal, and drops as the rotations
    // move apart.
    EXPECT_NEAR(glm::dot(head.transform().localRotation, seated), 1.0f, 1e-5f);
    EXPECT_EQ(vr.Recenters(), 1);
    // The Home key is the desktop's recentre: a look-around is undone.
    head.transform().SetLocalEulerAngles({-10.0f, 120.0f, 0.0f});
    vr.HandleEvent(Key(SDLK_HOME));
    EXPECT_NEAR(glm::dot(head.transform().localRotation, seated), 1.0f, 1e-5f);

    // back() needs a list that is not empty, which the test above checks for a fresh runtime.
    const std::vector<float> rates = vr.AvailableRefreshRates();
    vr.SetRefreshRate(rates.back());
    EXPECT_EQ(vr.CurrentRefreshRate(), rates.back());
    vr.SetRefreshRate(12345.0f);
    EXPECT_EQ(vr.CurrentRefreshRate(), rates.back()) << "an unlisted rate is refused";
}

}  // namespace
}  // namespace salvo
