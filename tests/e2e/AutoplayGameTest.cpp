#include <gtest/gtest.h>

#include <filesystem>

#include "app/AutoplayBot.h"
#include "app/Config.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"

namespace salvo {
namespace {

Settings TestSettings(uint64_t seed) {
    Settings settings = DefaultSettings();
    settings.seed = seed;
    settings.playerName = "autoplay";
    settings.dataDir =
        (std::filesystem::temp_directory_path() / ("salvo-e2e-" + std::to_string(::getpid())))
            .string();
    return settings;
}

int CountActive(Scene& scene, const char* screen, const char* pin) {
    int count = 0;
    if (SceneObject* parent = scene.FindByName(screen))
        for (Transform* child : parent->transform().Children())
            if (SceneObject* marker = child->Object().FindChild(pin);
                marker && marker->activeSelf())
                ++count;
    return count;
}

// A whole game against the computer, played only through pointer events, ends on the won or
// the lost screen with one side's fleet fully hit.
TEST(AutoplayGameTest, WholeGameThroughThePointerEndsWonOrLost) {
    SetLogToStderr(false);
    LogCapture log;
    GameSession session(TestSettings(7));
    Scene& scene = session.scene();
    AutoplayBot bot(scene, {.games = 1, .difficulty = 3, .seed = 7});
    HeadlessRunner runner(scene, {});
    runner.Run([&bot](Scene&) {
        bot.Tick();
        return !bot.Done();
    });
    ASSERT_TRUE(bot.Done());
    ASSERT_FALSE(bot.Stuck());
    ASSERT_EQ(bot.Results().size(), 1u);
    const bool won = bot.Results()[0].won;
    const char* endScreen = won ? SceneNames::kWonScreen : SceneNames::kLostScreen;
    EXPECT_TRUE(scene.FindByName(endScreen)->activeInHierarchy());
    if (won)
        EXPECT_EQ(CountActive(scene, SceneNames::kEnemyScreen, SceneNames::kHitPin), 17);
    else
        EXPECT_EQ(CountActive(scene, SceneNames::kPlayerScreen, SceneNames::kHitPin), 17);
    EXPECT_TRUE(
        log.ContainsPrefix(won ? "Autoplay game 1: won, score " : "Autoplay game 1: lost, score "));
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo
