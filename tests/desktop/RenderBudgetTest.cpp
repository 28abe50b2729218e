// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

// What a frame costs in the figures a standalone headset's budget is counted in, as the renderer
// counts them: draws, program binds and uniform calls per view. The counts are exact, unlike
// times, so the budget is asserted here and the times are left to bench/.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "desktop/XvfbChild.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"
#include "support/SessionFixture.h"
#include "support/TestPaths.h"

namespace salvo {
namespace {

using namespace SceneNames;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One eye of a mobile headset: 100 to 150 draws hold 72 Hz; the game keeps well inside.
constexpr int kMaxDraws = 60;
constexpr int kMaxProgramBinds = 12;
constexpr int kMaxUniformCalls = 200;

using RenderStats = GlRenderer::RenderStats;

// The game at a seeded moment, stepped headless (the bot playing when asked), then one frame:
// `frames` frames in, or that many after the screen first shows.
struct Moment {
    const char* screen;
    bool autoplay;
    int frames;
    bool afterTheScreenShows = false;
};

void ExpectWithinBudget(const RenderStats& view, const std::string& where) {
    EXPECT_LE(view.drawCalls, kMaxDraws) << where;
    EXPECT_LE(view.programBinds, kMaxProgramBinds) << where;
    EXPECT_LE(view.uniformCalls, kMaxUniformCalls) << where;
    EXPECT_GT(view.drawCalls, 0) << where << ": nothing was drawn";
    EXPECT_GT(view.triangles, 0) << where;
}

TEST(RenderBudgetTest, EachScreenInOneEyeStaysWithinAHeadsetsBudget) {
    SALVO_REQUIRE_DISPLAY();
    SetLogToStderr(false);
    std::string error;
    auto window = DesktopWindow::Open({"budget", 1280, 720, false, false}, error);
    ASSERT_TRUE(window) << error;
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Initialise(kFont, testing::TestSourceDir() + "/assets"));

    const auto frameAt = [&](const Moment& moment) -> std::optional<GlRenderer::FrameStats> {
        GameSession session(TestSettings(1, "budget"));
        Scene& scene = session.scene();
        std::optional<AutoplayBot> bot;
        if (moment.autoplay)
            bot.emplace(scene, AutoplayBot::Options{.games = 1, .difficulty = 1, .seed = 1});
        const SceneObject* screen = scene.FindByName(moment.screen);
        const auto step = [&] {
            if (bot) bot->Tick();
            scene.Step(kFrame);
        };
        for (int frame = 0; moment.afterTheScreenShows && frame < 20000; ++frame) {
            if (screen != nullptr && screen->activeInHierarchy()) break;
            step();
        }
        for (int frame = 0; frame < moment.frames; ++frame) step();
        EXPECT_TRUE(screen != nullptr && screen->activeInHierarchy())
            << moment.screen << " is not shown at frame " << moment.frames;
        renderer.Render(scene, window->Width(), window->Height());
        window->SwapBuffers();
        return renderer.Stats();
    };

    const auto menu = frameAt({kMenuScreen, false, 120});
    // Some of the fleet on the placement grid, the rest still to place.
    const auto placement = frameAt({kPlacementScreen, true, 10, true});
    // Mid-game: pins on both grids, the enemy's missile on its way in its camera's view.
    const auto battle = frameAt({kPlayerScreen, true, 3000});
    ASSERT_TRUE(menu && placement && battle);

    const auto mainOf = [](const GlRenderer::FrameStats& frame) {
        for (const RenderStats& view : frame.views)
            if (view.view == "main") return view;
        ADD_FAILURE() << "no main view";
        return RenderStats{};
    };
    const RenderStats battleView = mainOf(*battle);
    ExpectWithinBudget(battleView, "battle");
    // The missile camera's screen is a view of its own, with a budget of its own.
    ASSERT_EQ(battle->views.size(), 2u) << "the incoming missile's camera";
    ExpectWithinBudget(battle->views.front(), "the battle's " + battle->views.front().view);
    std::printf(
        "battle: %d draws, %d program binds, %d uniform calls, %d texture binds, %lld "
        "triangles; %s: %d draws\n",
        battleView.drawCalls, battleView.programBinds, battleView.uniformCalls,
        battleView.textureBinds, battleView.triangles, battle->views.front().view.c_str(),
        battle->views.front().drawCalls);
    for (const auto& [name, frame] :
         {std::pair{"menu", *menu}, std::pair{"placement", *placement}}) {
        const RenderStats view = mainOf(frame);
        ExpectWithinBudget(view, name);
        EXPECT_LE(view.drawCalls, battleView.drawCalls) << name << " costs more than the battle";
        EXPECT_LE(view.uniformCalls, battleView.uniformCalls) << name;
    }
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo
