// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "app/AutoplayBot.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/WindowView.h"
#include "platform/engine/Render.h"
#include "scene/SalvoScene.h"
#include "support/SessionFixture.h"

namespace salvo {
namespace {

using namespace SceneNames;

// The least height of a line of text, in pixels, in the smaller of the two windows.
constexpr double kLeastPixels = 14.0;

struct Smallest {
    std::string name;
    std::string text;
    double pixels = 1e9;
};

// Each shown text's line height in a window of the given size, from the camera's projection:
// the smallest one.
Smallest SmallestText(Scene& scene, int width, int height) {
    const Camera* camera = FindMainCamera(scene);
    Smallest smallest;
    if (camera == nullptr) return smallest;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const double tanHalf =
        std::tan(glm::radians(WindowFieldOfView(camera->fieldOfView, aspect)) * 0.5);
    const glm::vec3 eye = camera->transform().GetPosition();
    const glm::vec3 ahead = camera->transform().Forward();
    for (TextMesh* text : scene.All<TextMesh>()) {
        if (text->text.empty() || !text->enabled || !text->gameObject().activeInHierarchy())
            continue;
        const glm::mat4 world = text->transform().LocalToWorld();
        const double depth = glm::dot(glm::vec3(world[3]) - eye, ahead);
        if (depth <= camera->nearClip) continue;
        const double line = text->characterSize * glm::length(glm::vec3(world[1]));
        const double pixels = line / (2.0 * depth * tanHalf) * height;
        if (pixels < smallest.pixels) smallest = {text->gameObject().name, text->text, pixels};
    }
    return smallest;
}

// Every text of every screen, the desktop's key hints included, in the wide window the scene is
// laid out for and in a squarer one, whose view is wider for the same panels.
class TextSizeTest : public SessionFixture {
protected:
    TextSizeTest() : SessionFixture(TestSettings(3, "sizes")) {
        Camera& head = *FindMainCamera(scene);
        for (const auto& [width, height] : kWindows) {
            AddKeyHints(scene, head, static_cast<float>(width) / static_cast<float>(height));
            SceneObject* hints = scene.FindByName("DesktopKeyHints");
            hints->name = "DesktopKeyHints" + std::to_string(width);
            hints->SetActive(false);
        }
    }

    void ExpectLegible(const char* screen) {
        for (const auto& [width, height] : kWindows) {
            SceneObject* hints = scene.FindByName("DesktopKeyHints" + std::to_string(width));
            hints->SetActive(true);
            const Smallest s = SmallestText(scene, width, height);
            hints->SetActive(false);
            EXPECT_GE(s.pixels, kLeastPixels) << screen << " at " << width << "x" << height
                                              << ": " << s.name << " \"" << s.text << "\" is "
                                              << s.pixels << " px high";
        }
    }

    static constexpr std::pair<int, int> kWindows[] = {{1280, 720}, {1024, 768}};
};

TEST_F(TextSizeTest, EveryTextStandsAtLeastFourteenPixelsHighInBothWindows) {
    scene.FindByName("FPSText")->SetActive(false);
    StepSeconds(1.0);
    ExpectLegible("menu");
    Press(kChangeNameButton);
    StepSeconds(1.0);
    ExpectLegible("name");
    Press(kNameDoneButton);
    StepSeconds(1.0);

    AutoplayBot bot(scene, {.games = 1, .difficulty = 1, .seed = 3});
    bool placement = false, battle = false;
    double battleFrom = -1.0;
    for (int frame = 0; frame < 60000 && !bot.Done(); ++frame) {
        if (!placement && scene.FindByName(kPlacementScreen)->activeInHierarchy()) {
            StepSeconds(0.5);
            ExpectLegible("placement");
            placement = true;
        }
        if (battleFrom < 0.0 && scene.FindByName(kEnemyScreen)->activeInHierarchy())
            battleFrom = scene.Clock().time;
        if (!battle && battleFrom >= 0.0 && scene.Clock().time > battleFrom + 20.0) {
            ExpectLegible("battle");
            battle = true;
        }
        bot.Tick();
        StepFrames(1);
    }
    ASSERT_TRUE(bot.Done());
    EXPECT_TRUE(placement && battle);
    StepSeconds(1.0);
    ExpectLegible(bot.Results().at(0).won ? "won" : "lost");

    // The leaderboard with the game's score on it.
    Press(kBackButton);
    StepSeconds(1.0);
    Press(kLeaderboardButton);
    StepSeconds(1.0);
    Press("EasyBoardButton");
    StepSeconds(1.0);
    ExpectLegible("leaderboard");
}

}  // namespace
}  // namespace salvo
