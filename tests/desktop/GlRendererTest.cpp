// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "desktop/XvfbChild.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "support/SceneSteps.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace salvo {
namespace {

// Draws small scenes with the real OpenGL renderer and judges the pictures by counting pixels of
// known colours. One test goes the whole way through RunDesktop and a PNG screenshot; two others
// open a window themselves, render, and read the pixels back before the buffers are swapped. Each
// thing in the shared scene has a colour of its own, so a count tells which of them was drawn. The
// last test covers a run with no display, which must end before the scene takes a step.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const glm::vec4 kClear{0.02f, 0.12f, 0.22f, 1.0f};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // Pixels whose colour passes the test.
    [[nodiscard]] int Count(const std::function<bool(int, int, int)>& match) const {
        // The buffer holds three bytes per pixel without padding. The bound i + 2 keeps the loop
        // from reading past the end when the last triple is incomplete, and an empty image counts
        // 0.
        int found = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            if (match(rgb[i], rgb[i + 1], rgb[i + 2])) ++found;
        return found;
    }
};

// No colour passes two of these tests, so a pixel is never credited to two things. The bands are
// wide because edges are blended and the red cube is shaded: its 0.9 red would be 230 in full
// light, yet anything above 110 counts. The orange (1, 0.55, 0) becomes about (255, 140, 0) and
// lies well inside its band.
bool Reddish(int r, int g, int b) { return r > 110 && g < 60 && b < 70; }
bool Greenish(int r, int g, int b) { return g > 150 && r < 60 && b < 80; }
bool Orangeish(int r, int g, int b) { return r > 180 && g > 80 && g < 170 && b < 50; }
bool Whiteish(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool Cyanish(int r, int g, int b) { return r < 60 && g > 150 && b > 150; }
bool Magentaish(int r, int g, int b) { return r > 150 && g < 60 && b > 150; }
bool Yellowish(int r, int g, int b) { return r > 170 && g > 170 && b < 60; }

// Returns the new object so that the caller can go on to turn it, deactivate it or switch off its
// renderer in the same statement. Several objects may share one material, so changing a material's
// colour changes all of them.
SceneObject& AddMesh(Scene& scene, const std::string& name, PrimitiveMesh mesh, Material* material,
                     glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f)) {
    SceneObject& object = scene.CreateObject(name);
    object.transform().localPosition = position;
    object.transform().localScale = scale;
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = mesh;
    renderer.material = material;
    return object;
}

// A seated view of a few cubes, a text panel, a fading line and a screen fed by a second camera
// that looks at an orange cube far behind the player.
void BuildTestScene(Scene& scene) {
    SceneObject& head = scene.CreateObject("Head");
    head.transform().localPosition = {0.0f, 1.0f, -5.0f};
    auto& camera = head.AddComponent<Camera>();
    camera.clearColor = kClear;

    SceneObject& sun = scene.CreateObject("Sun");
    sun.transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    sun.AddComponent<Light>();

    AddMesh(scene, "RedCube", PrimitiveMesh::Cube,
            scene.CreateMaterial("Red", "Standard", {0.9f, 0.05f, 0.05f, 1.0f}),
            {-1.6f, 1.0f, 0.0f});
    AddMesh(scene, "GreenCube", PrimitiveMesh::Cube,
            scene.CreateMaterial("Green", "Unlit", {0.1f, 0.85f, 0.2f, 1.0f}), {0.0f, 0.3f, 0.0f});
    // Both must stay invisible: one renderer is switched off, one object is inactive.
    Material* magenta = scene.CreateMaterial("Magenta", "Unlit", {1.0f, 0.0f, 1.0f, 1.0f});
    // Stands on the view axis 3 units from the eye, nearer than the cubes that should show, so
    // drawing it by mistake would leave plenty of magenta in the picture.
    AddMesh(scene, "SwitchedOff", PrimitiveMesh::Cube, magenta, {0.0f, 1.0f, -2.0f})
        .GetComponent<MeshRenderer>()
        ->enabled = false;
    Material* yellow = scene.CreateMaterial("Yellow", "Unlit", {1.0f, 1.0f, 0.0f, 1.0f});
    AddMesh(scene, "Inactive", PrimitiveMesh::Sphere, yellow, {0.0f, 1.0f, -2.5f}).SetActive(false);

    SceneObject& panel = scene.CreateObject("Title");
    panel.transform().localPosition = {0.0f, 2.3f, 0.0f};
    auto& text = panel.AddComponent<TextMesh>();
    text.text = "SALVO\nready";
    text.characterSize = 0.5f;
    text.color = {1.0f, 1.0f, 1.0f, 1.0f};

    SceneObject& ray = scene.CreateObject("PointerRay");
    auto& line = ray.AddComponent<LineRenderer>();
    line.positions = {{-2.5f, -0.2f, 0.0f}, {2.5f, -0.2f, 0.0f}};
    // The colour stays cyan while alpha runs from 1 at the left end to 0 at the right. Only the
    // part near the left end is strong enough to count as cyan.
    line.colors = {{0.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 0.0f}};
    line.width = 0.12f;
    line.material = scene.CreateMaterial("Ray", "Sprites/Default", glm::vec4(1.0f));

    SceneObject& far = scene.CreateObject("MissileCameraObject");
    far.transform().localPosition = {0.0f, 0.0f, -40.0f};
    // Half a turn makes this camera look towards -z, from z = -40 at the cube at z = -45. The
    // player at z = -5 looks the other way, so orange can reach the main picture only through the
    // screen.
    far.transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    auto& missileCamera = far.AddComponent<Camera>();
    missileCamera.renderTarget = "MissileCamera";
    // The same orange as the cube it looks at, so the screen is orange from edge to edge and its
    // pixel count does not depend on how large the cube appears.
    missileCamera.clearColor = {1.0f, 0.55f, 0.0f, 1.0f};
    AddMesh(scene, "OrangeCube", PrimitiveMesh::Cube,
            scene.CreateMaterial("Orange", "Unlit", {1.0f, 0.55f, 0.0f, 1.0f}),
            {0.0f, 0.0f, -45.0f}, glm::vec3(3.0f));
    Material* screen = scene.CreateMaterial("MissileView", "Unlit", glm::vec4(1.0f));
    // The name is the only link between the screen and the camera, so it must equal that camera's
    // renderTarget. The white material leaves the picture's colours as they are.
    screen->texture = "MissileCamera";
    AddMesh(scene, "MissileScreen", PrimitiveMesh::Quad, screen, {1.7f, 1.0f, 0.0f},
            glm::vec3(1.2f, 1.2f, 1.0f));
}

// Asks for three channels whatever the file holds, which is the layout Count expects. If the file
// can't be opened, the image comes back with size 0 by 0, and the caller's size check reports it.
Image LoadPng(const std::string& path) {
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (data == nullptr) return image;
    // The cast comes first so that the product is computed in size_t rather than int. The pixels
    // are copied before stb's buffer is freed.
    image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
    return image;
}

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogToStderr(false); }
    void TearDown() override { SetLogToStderr(true); }
    LogCapture log;
};

TEST_F(GlRendererTest, ScreenshotShowsEveryKindOfRenderComponent) {
    SALVO_REQUIRE_DISPLAY();
    Scene scene;
    BuildTestScene(scene);
    // SALVO_SCREENSHOT_DIR keeps the picture (for CI artefacts); otherwise it is temporary.
    const char* keepDir = std::getenv("SALVO_SCREENSHOT_DIR");
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's picture.
    const std::string path = keepDir != nullptr
                                 ? std::string(keepDir) + "/desktop_render_test.png"
                                 : "/tmp/salvo_render_test_" + std::to_string(::getpid()) + ".png";
    DesktopOptions options;
    options.frames = 5;
    // A fixed step makes the scene's time independent of how fast the machine draws, and without
    // vsync the run does not wait for a monitor.
    options.fixedStep = kFrame;
    options.vsync = false;
    options.width = kWidth;
    options.height = kHeight;
    options.screenshotPath = path;
    ASSERT_EQ(RunDesktop(scene, options), kDesktopOk);

    const Image image = LoadPng(path);
    // Deleted before the assertions below, as a failed ASSERT leaves the test at once and would
    // leave the file behind. The pixels are in memory by then.
    if (keepDir == nullptr) std::remove(path.c_str());
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    const int total = kWidth * kHeight;
    // The clear colour (0.02, 0.12, 0.22) times 255 is (5.1, 30.6, 56.1), and each channel may be
    // off by up to 5. Of the 230400 pixels more than 76800 must match, but fewer than 228400, or
    // nothing was drawn on top.
    const int background = image.Count([](int r, int g, int b) {
        return std::abs(r - 5) < 6 && std::abs(g - 31) < 6 && std::abs(b - 56) < 6;
    });
    EXPECT_GT(background, total / 3) << "the clear colour should fill most of the view";
    EXPECT_LT(background, total - 2000) << "the picture is blank";
    EXPECT_GT(image.Count(Reddish), 500) << "lit red cube";
    EXPECT_GT(image.Count(Greenish), 500) << "unlit green cube";
    EXPECT_GT(image.Count(Whiteish), 300) << "white text panel";
    EXPECT_GT(image.Count(Cyanish), 100) << "opaque end of the line";
    EXPECT_GT(image.Count(Orangeish), 2000) << "the render target on its quad";
    EXPECT_EQ(image.Count(Magentaish), 0) << "a switched-off renderer is drawn";
    EXPECT_EQ(image.Count(Yellowish), 0) << "an inactive object is drawn";
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("GL error"), std::string::npos) << line;
}

TEST_F(GlRendererTest, MaterialChangesAndSwitchesShowInTheNextFrame) {
    SALVO_REQUIRE_DISPLAY();
    std::string error;
    auto window = DesktopWindow::Open({"test", kWidth, kHeight, false, false}, error);
    ASSERT_TRUE(window) << error;
    // The window has to be open before the renderer is initialised, because OpenGL calls need a
    // current context. Declared first, it is also destroyed last, after the renderer.
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Initialise(kFont));
    Scene scene;
    BuildTestScene(scene);
    scene.Step(kFrame);
    // The scene is not stepped between frames, so a change seen in the next picture comes from
    // Render reading the components again.
    const auto frame = [&] {
        renderer.Render(scene, window->Width(), window->Height());
        // Read before the swap, because the contents of the back buffer are undefined after it.
        Image image{window->Width(), window->Height(),
                    renderer.ReadPixels(window->Width(), window->Height())};
        window->SwapBuffers();
        return image;
    };
    ASSERT_GT(frame().Count(Greenish), 500);

    auto* green = scene.FindByName("GreenCube")->GetComponent<MeshRenderer>();
    green->material = scene.CreateMaterial("NowMagenta", "Unlit", {1.0f, 0.0f, 1.0f, 1.0f});
    Image changed = frame();
    EXPECT_EQ(changed.Count(Greenish), 0);
    // The SwitchedOff cube is magenta too but its renderer is disabled, so these pixels can only
    // come from the changed cube.
    EXPECT_GT(changed.Count(Magentaish), 500);

    green->enabled = false;
    EXPECT_EQ(frame().Count(Magentaish), 0);

    // Translucent in front of opaque: blended, not hiding the cube behind it.
    green->enabled = true;
    green->material->color = {1.0f, 0.0f, 1.0f, 0.5f};
    Image blended = frame();
    EXPECT_EQ(blended.Count(Magentaish), 0);
    // Half magenta over the clear colour gives about (130, 15, 156): red is 0.5 * 255 + 0.5 * 5.
    // That falls between 100 and 150 here, and misses Magentaish, which wants more than 150.
    EXPECT_GT(blended.Count([](int r, int g, int b) { return r > 100 && b > 100 && r < 150; }),
              500);
    // One camera in the scene draws into a target, and the count is still 1 after four rendered
    // frames.
    EXPECT_EQ(renderer.Stats().renderTargets, 1);
}

// A see-through surface of the surroundings whose origin is nearer the eye than a text that lies
// in front of it, as the water's surface is above the seated player: the text must stay on top.
TEST_F(GlRendererTest, AWideSeeThroughSurfaceBehindATextIsDrawnBeforeIt) {
    SALVO_REQUIRE_DISPLAY();
    std::string error;
    auto window = DesktopWindow::Open({"test", kWidth, kHeight, false, false}, error);
    ASSERT_TRUE(window) << error;
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Initialise(kFont));
    Scene scene;
    SceneObject& head = scene.CreateObject("Head");
    head.transform().localPosition = {0.0f, 1.0f, -5.0f};
    head.AddComponent<Camera>().clearColor = kClear;
    SceneObject& title = scene.CreateObject("Title");
    // The text is about 5.06 units from the eye, the water's origin only 2. Sorted by origin from
    // far to near, the water would be drawn last, over the text. Yet the line of sight through the
    // text rises 0.8 in 5 units and meets the water, 2 above the eye, only after 12.5 units, well
    // behind the text.
    title.transform().localPosition = {0.0f, 1.8f, 0.0f};
    auto& text = title.AddComponent<TextMesh>();
    text.text = "SALVO";
    text.characterSize = 0.5f;
    text.color = {1.0f, 1.0f, 1.0f, 1.0f};
    // Overhead, facing down, its origin straight above the eye: nearer than the text by origin.
    AddMesh(scene, "Water", PrimitiveMesh::Plane,
            scene.CreateMaterial("Water", "Unlit", {0.05f, 0.3f, 0.45f, 0.6f}), {0.0f, 3.0f, -5.0f},
            {200.0f, 1.0f, 200.0f})
        .transform()
        .SetEulerAngles({180.0f, 0.0f, 0.0f});
    scene.Step(kFrame);
    renderer.Render(scene, window->Width(), window->Height());
    const Image image{window->Width(), window->Height(),
                      renderer.ReadPixels(window->Width(), window->Height())};
    window->SwapBuffers();
    // Water at alpha 0.6 over the clear colour comes to about (10, 58, 91), which passes. The bare
    // clear colour, about (5, 31, 56), fails on green and blue.
    EXPECT_GT(image.Count([](int r, int g, int b) { return r < 30 && g > 45 && b > 80; }), 5000)
        << "the water is drawn";
    // White with the water blended over it would have a red of about 0.6 * 13 + 0.4 * 255 = 110,
    // far below the 200 that Whiteish asks for.
    EXPECT_GT(image.Count(Whiteish), 300) << "the text is washed over by the water";
}

}  // namespace
}  // namespace salvo

namespace salvo {
namespace {

TEST(DesktopRunnerTest, WithoutADisplayTheRunReportsItAndDrawsNothing) {
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
        GTEST_SKIP() << "a display is present";
    SetLogToStderr(false);
    // Only the X11 driver: the others' probing (Wayland, D-Bus) leaves allocations behind.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    LogCapture log;
    Scene scene;
    DesktopOptions options;
    options.frames = 1;
    // EXPECT rather than ASSERT, so that a failure still reaches the lines below that undo the
    // driver setting and the log switch for later tests in this process.
    EXPECT_EQ(RunDesktop(scene, options), kDesktopNoDisplay);
    EXPECT_TRUE(log.ContainsPrefix("RunDesktop: no display"));
    EXPECT_EQ(scene.Clock().frameCount, 0u);
    unsetenv("SDL_VIDEODRIVER");
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo
