// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "scoring/ScoreController.h"
#include "scoring/TextScreensController.h"

namespace salvo {
namespace {

constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};
// No colour code or score sign is expected to give blue, so a panel that stays blue was not
// repainted.
constexpr glm::vec4 kBlue{0, 0, 1, 1};

class TextScreensControllerTest : public ::testing::Test {
protected:
    TextScreensControllerTest() {
        SetLogToStderr(false);
        SceneObject& globalObject = scene.CreateObject("Global");
        globalObject.tag = "GlobalController";
        global = &globalObject.AddComponent<GlobalController>();
        SceneObject& textObject = scene.CreateObject("Texts");
        text = &textObject.AddComponent<TextScreensController>();
        text->left1 = &scene.CreateObject("Left1").AddComponent<TextMesh>();
        text->left2 = &scene.CreateObject("Left2").AddComponent<TextMesh>();
        text->right1 = &scene.CreateObject("Right1").AddComponent<TextMesh>();
        score = &scene.CreateObject("Score").AddComponent<ScoreController>();
        global->text = text;
        global->score = score;
    }

    Scene scene;
    GlobalController* global = nullptr;
    TextScreensController* text = nullptr;
    ScoreController* score = nullptr;
};

TEST_F(TextScreensControllerTest, ColourCodesPaintTheirPanelAndOtherCodesKeepTheColour) {
    struct Case {
        int colour;
        glm::vec4 expected;
    };
    const Case cases[] = {{1, kWhite}, {2, kGreen}, {3, kRed}, {0, kBlue}, {4, kBlue}, {-1, kBlue}};
    // Lambdas rather than member pointers: built by GCC 12 at -O1 with the sanitizers, a call
    // through a table of member pointers jumps to a wild address.
    using Setter = void (*)(TextScreensController&, const std::string&, int);
    using Panel = TextMesh* (*)(TextScreensController&);
    const std::pair<Setter, Panel> panels[] = {
        {[](TextScreensController& t, const std::string& s, int c) { t.SetLeft1Text(s, c); },
         [](TextScreensController& t) { return t.left1; }},
        {[](TextScreensController& t, const std::string& s, int c) { t.SetLeft2Text(s, c); },
         [](TextScreensController& t) { return t.left2; }},
        {[](TextScreensController& t, const std::string& s, int c) { t.SetRight1Text(s, c); },
         [](TextScreensController& t) { return t.right1; }},
    };
    for (const auto& [set, panel] : panels) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.colour);
            panel(*text)->color = kBlue;
            set(*text, "code " + std::to_string(c.colour), c.colour);
            EXPECT_EQ(panel(*text)->text, "code " + std::to_string(c.colour));
            EXPECT_EQ(panel(*text)->color, c.expected);
        }
    }
}

TEST_F(TextScreensControllerTest, SetRight1TextTouchesOnlyTheRightPanel) {
    // Both left panels get text and a colour first, so a stray write by SetRight1Text would show
    // in the checks below.
    text->SetLeft1Text("Hit", 2);
    score->score = -50;
    text->UpdateScore();
    text->SetRight1Text("You sank their transport", 1);
    EXPECT_EQ(text->right1->text, "You sank their transport");
    EXPECT_EQ(text->right1->color, kWhite);
    EXPECT_EQ(text->left1->text, "Hit");
    EXPECT_EQ(text->left1->color, kGreen);
    EXPECT_EQ(text->left2->text, "-50");
    EXPECT_EQ(text->left2->color, kRed);
}

TEST_F(TextScreensControllerTest, UpdateScoreColoursBySign) {
    struct Case {
        int score;
        const char* shown;
        glm::vec4 colour;
    };
    // Covers zero and both signs, with 1 as the smallest gain. The lowest int is written as a
    // subtraction because 2147483648 doesn't fit a 32-bit int before the minus is applied.
    const Case cases[] = {{0, "0", kWhite},
                          {-50, "-50", kRed},
                          {1, "1", kGreen},
                          {-2147483647 - 1, "-2147483648", kRed},
                          {12345, "12345", kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Resetting the colour stops a result left by an earlier row from counting.
        text->left2->color = kBlue;
        score->score = c.score;
        text->UpdateScore();
        EXPECT_EQ(text->left2->text, c.shown);
        EXPECT_EQ(text->left2->color, c.colour);
    }
}

}  // namespace
}  // namespace salvo
