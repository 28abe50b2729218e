// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "control/GlobalController.h"
#include "desktop/XvfbChild.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/engine/Render.h"
#include "presentation/ButtonFeedback.h"
#include "presentation/FleetIndicatorController.h"
#include "rules/GameRules.h"
#include "scene/SalvoScene.h"
#include "scoring/ScoreController.h"
#include "scoring/TextScreensController.h"
#include "support/SessionFixture.h"

namespace salvo {
namespace {

using namespace SceneNames;

// The least contrast a text a player must read may have against what is behind it.
constexpr double kLeastContrast = 4.5;

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const unsigned char* rgb) {
    return 0.2126 * Linear(rgb[0]) + 0.7152 * Linear(rgb[1]) + 0.0722 * Linear(rgb[2]);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Reading {
    std::string name;
    std::string text;
    double contrast = 0.0;
};

// The real scene and renderer in a window: each text on screen is measured against the same
// frame drawn without it, so what is behind it is exactly what the player sees there.
class TextContrastTest : public SessionFixture {
protected:
    TextContrastTest() : SessionFixture(TestSettings(3, "contrast")) {}

    bool Open(int windowWidth = 1280, int windowHeight = 720) {
        width = windowWidth;
        height = windowHeight;
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.hidden = true;
        options.vsync = false;
        std::string error;
        window = DesktopWindow::Open(options, error);
        if (window == nullptr) {
            ADD_FAILURE() << error;
            return false;
        }
        return renderer.Initialise(DesktopOptions{}.fontPath);
    }

    std::vector<unsigned char> Frame() {
        renderer.Render(scene, width, height);
        return renderer.ReadPixels(width, height);
    }

    // Every text drawn on the current screen, with its contrast: the glyphs' cores (the pixels
    // that change most when the text goes, so fully covered ones and not the smoothed edges)
    // against the same pixels without it.
    std::vector<Reading> Measure() {
        std::vector<Reading> readings;
        const std::vector<unsigned char> with = Frame();
        for (TextMesh* text : scene.All<TextMesh>()) {
            if (auto reading = MeasureOne(*text, with)) readings.push_back(*reading);
        }
        return readings;
    }

    // One text's reading in the frame `with`, if it shows.
    std::optional<Reading> MeasureOne(TextMesh& one, const std::vector<unsigned char>& with) {
        TextMesh* text = &one;
        {
            if (text->text.empty() || !text->enabled || !text->gameObject().activeInHierarchy())
                return std::nullopt;
            text->enabled = false;
            const std::vector<unsigned char> without = Frame();
            text->enabled = true;
            std::vector<int> change(with.size() / 3);
            int most = 0;
            for (std::size_t p = 0; p < change.size(); ++p) {
                for (int c = 0; c < 3; ++c)
                    change[p] += std::abs(with[3 * p + c] - without[3 * p + c]);
                most = std::max(most, change[p]);
            }
            if (most < 40) return std::nullopt;  // not in view, or hidden behind something
            double textLight = 0.0, backLight = 0.0;
            int cores = 0;
            for (std::size_t p = 0; p < change.size(); ++p)
                if (change[p] * 10 >= most * 9) {
                    textLight += Luminance(&with[3 * p]);
                    backLight += Luminance(&without[3 * p]);
                    ++cores;
                }
            return Reading{text->gameObject().name, text->text,
                           Contrast(textLight / cores, backLight / cores)};
        }
    }

    // Every text on screen reads; the ones named must be among them (a text hidden behind
    // something, or gone, is a failure, not a pass).
    void ExpectReadable(const char* screen, const std::vector<std::string>& required = {}) {
        const std::vector<Reading> readings = Measure();
        EXPECT_FALSE(readings.empty()) << screen << ": no text measured";
        for (const Reading& r : readings)
            EXPECT_GE(r.contrast, kLeastContrast)
                << screen << ": " << r.name << " \"" << r.text << "\" at " << r.contrast << ":1";
        for (const std::string& name : required)
            EXPECT_TRUE(std::any_of(readings.begin(), readings.end(),
                                    [&name](const Reading& r) { return r.name == name; }))
                << screen << ": " << name << " was not measured";
    }

    // The red texts of a losing battle, a sunk enemy ship's name and the frame-rate readout,
    // which a game shows only now and then.
    void ExpectLossesReadable() {
        GlobalController* global = FindGlobalController(scene);
        ASSERT_NE(global, nullptr);
        const int score = global->score->score;
        const std::string left1 = global->text->left1->text;
        const glm::vec4 left1Colour = global->text->left1->color;
        const glm::vec4 left2Colour = global->text->left2->color;
        TextMesh* transport = global->fleetIndicators->EnemyTransport;
        const glm::vec4 transportColour = transport->color;
        while (global->score->score >= 0) global->score->PlayerShipSunk();
        global->fleetIndicators->UpdateEnemyShipText("Transport");
        SceneObject* readout = scene.FindByName(kFrameRateReadout);
        readout->SetActive(true);
        readout->GetComponent<TextMesh>()->text = "24 draws 2 programs 1 uniforms\n60 fps";
        ExpectReadable("battle, losing",
                       {"Left1Text", "Left2Text", "EnemyTransportText", kFrameRateReadout});
        EXPECT_EQ(global->text->left1->text, "Lost a ship");
        EXPECT_EQ(global->text->left2->text.front(), '-');
        // As it was, for the rest of the game.
        readout->SetActive(false);
        transport->color = transportColour;
        global->score->score = score;
        global->text->left1->text = left1;
        global->text->left1->color = left1Colour;
        global->text->UpdateScore();
        global->text->left2->color = left2Colour;
    }

    std::unique_ptr<DesktopWindow> window;
    GlRenderer renderer;
    int width = 0;
    int height = 0;
};

TEST_F(TextContrastTest, EveryTextOnTheMainScreensStandsOutFromWhatIsBehindIt) {
    SALVO_REQUIRE_DISPLAY();
    ASSERT_TRUE(Open());
    // The frame-rate readout is for developers and off unless asked for, as in the game.
    scene.FindByName(kFrameRateReadout)->SetActive(false);
    StepSeconds(1.0);
    ExpectReadable("menu");

    Press(kLeaderboardButton);
    StepSeconds(1.0);
    ExpectReadable("leaderboard");
    Press(kLeaderboardBackButton);
    StepSeconds(1.0);

    // The bot plays from the menu on; each screen is measured as it first comes up, the battle
    // after a few shots.
    AutoplayBot bot(scene, {.games = 1, .difficulty = 1, .seed = 3});
    bool placementMeasured = false, battleMeasured = false;
    double battleFrom = -1.0;
    for (int frame = 0; frame < 60000 && !bot.Done(); ++frame) {
        if (!placementMeasured && scene.FindByName(kPlacementScreen)->activeInHierarchy()) {
            StepSeconds(0.5);
            ExpectReadable("placement");
            placementMeasured = true;
        }
        if (battleFrom < 0.0 && scene.FindByName(kEnemyScreen)->activeInHierarchy())
            battleFrom = scene.Clock().time;
        if (!battleMeasured && battleFrom >= 0.0 && scene.Clock().time > battleFrom + 20.0) {
            ExpectReadable("battle");
            battleMeasured = true;
            ExpectLossesReadable();
        }
        bot.Tick();
        StepFrames(1);
    }
    ASSERT_TRUE(bot.Done());
    EXPECT_TRUE(placementMeasured);
    EXPECT_TRUE(battleMeasured);
    StepSeconds(1.0);
    ExpectReadable(bot.Results().at(0).won ? "won" : "lost");
}

// A button under the pointer has a lighter face, and a pressed one sinks: its label must read
// in both.
TEST_F(TextContrastTest, EveryButtonOfTheMenuReadsUnderThePointer) {
    SALVO_REQUIRE_DISPLAY();
    ASSERT_TRUE(Open());
    scene.FindByName(kFrameRateReadout)->SetActive(false);
    StepSeconds(1.0);
    int measured = 0;
    for (ButtonFeedback* button : scene.All<ButtonFeedback>()) {
        if (!button->gameObject().activeInHierarchy() || button->outline == nullptr) continue;
        scene.Pointer().AimAt(button->gameObject());
        StepFrames(2);
        ASSERT_TRUE(button->Lit()) << button->gameObject().name;
        auto* label = scene.FindByName(button->gameObject().name + "Label");
        ASSERT_NE(label, nullptr);
        const auto reading = MeasureOne(*label->GetComponent<TextMesh>(), Frame());
        ASSERT_TRUE(reading) << button->gameObject().name << ": its label was not measured";
        EXPECT_GE(reading->contrast, kLeastContrast) << reading->name << " \"" << reading->text
                                                     << "\" lit, at " << reading->contrast << ":1";
        // Pressed (its action held back, so the menu stays), the face and label sink together.
        const auto action = button->trigger->onPointerClick;
        button->trigger->onPointerClick = [] {};
        scene.Pointer().Click();
        StepFrames(1);
        ASSERT_TRUE(button->Pressed()) << button->gameObject().name;
        const auto pressed = MeasureOne(*label->GetComponent<TextMesh>(), Frame());
        button->trigger->onPointerClick = action;
        ASSERT_TRUE(pressed) << button->gameObject().name << ": its pressed label was not measured";
        EXPECT_GE(pressed->contrast, kLeastContrast) << pressed->name << " \"" << pressed->text
                                                     << "\" pressed, at " << pressed->contrast
                                                     << ":1";
        StepSeconds(ButtonFeedback::kPressSeconds * 2);
        ++measured;
    }
    EXPECT_GE(measured, 5) << "the menu's buttons were measured";
    scene.Pointer().ClearRay();
}

// A squarer window shows the same screens; their texts read as well.
TEST_F(TextContrastTest, TheMenusReadAsWellInASquarerWindow) {
    SALVO_REQUIRE_DISPLAY();
    ASSERT_TRUE(Open(1024, 768));
    scene.FindByName(kFrameRateReadout)->SetActive(false);
    StepSeconds(1.0);
    ExpectReadable("menu at 1024x768");
    Press(kLeaderboardButton);
    StepSeconds(1.0);
    ExpectReadable("leaderboard at 1024x768");
    Press(kLeaderboardBackButton);
    StepSeconds(1.0);
    Press(kEasyButton);
    StepSeconds(1.0);
    ExpectReadable("placement at 1024x768");
}

}  // namespace
}  // namespace salvo
