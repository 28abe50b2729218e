#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameSession.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "scene/SceneGame.h"

namespace salvo {
namespace {

TEST(GameSessionTest, SettingsReachTheSeamsAndTheGame) {
    SetLogToStderr(false);
    Settings settings = DefaultSettings();
    settings.seed = 2;
    settings.playerName = "grace";
    settings.probeUrl = "https://probe.test/";
    settings.dataDir =
        (std::filesystem::temp_directory_path() / ("salvo-session-" + std::to_string(::getpid())))
            .string();
    {
        GameSession session(settings);
        Scene& scene = session.scene();
        EXPECT_EQ(scene.seams.vr, &session.vr());
        EXPECT_NE(scene.seams.services, nullptr);
        EXPECT_NE(scene.seams.network, nullptr);
        EXPECT_NE(scene.seams.http, nullptr);
        const auto probes = scene.FindAll<ConnectivityProbe>();
        ASSERT_EQ(probes.size(), 1u);
        EXPECT_EQ(probes[0]->probeUrl, "https://probe.test/");
        for (int i = 0; i < 10; ++i) scene.Step(1.0 / 72.0);
        ASSERT_NE(GlobalController::Instance, nullptr);
        // The configured name is the logged-in user, and so the player's name.
        EXPECT_EQ(GlobalController::Instance->PlayerName, "grace");
    }
    std::filesystem::remove_all(settings.dataDir);
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo
