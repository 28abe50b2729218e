// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameSession.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "scene/SceneGame.h"
#include "support/SceneSteps.h"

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
        for (int i = 0; i < 10; ++i) scene.Step(kFrame);
        ASSERT_NE(GlobalController::Instance, nullptr);
        // The configured name is the logged-in user, and so the player's name.
        EXPECT_EQ(GlobalController::Instance->PlayerName, "grace");
    }
    std::filesystem::remove_all(settings.dataDir);
    SetLogToStderr(true);
}

}  // namespace
}  // namespace salvo

namespace salvo {
namespace {

// The config folder may be a link to a folder shared with other programs, or one its owner made
// read-only on purpose: the secret goes in, its mode stays.
TEST(UserSecretFolderTest, AnExistingConfigFolderKeepsItsMode) {
    const auto root = std::filesystem::temp_directory_path() /
                      ("salvo-secret-folder-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto shared = root / "shared";
    std::filesystem::create_directories(shared);
    ::chmod(shared.c_str(), 0755);
    std::filesystem::create_directory_symlink(shared, root / "salvo");
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    const net::ClientCredentials first = LoadCredentials();
    // An older client's secret beside the key is read, to move its name to the key.
    const std::string legacy(64, 'c');
    {
        std::ofstream(shared / "secret") << legacy << "\n";
        ::chmod((shared / "secret").c_str(), 0600);
    }
    const net::ClientCredentials second = LoadCredentials();
    if (before)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_NE(first.userKey, nullptr);
    ASSERT_NE(second.userKey, nullptr);
    EXPECT_EQ(first.userKey->Public(), second.userKey->Public()) << "the key is kept";
    EXPECT_EQ(first.legacySecret, "");
    EXPECT_EQ(second.legacySecret, legacy);
    ASSERT_NE(second.knownServers, nullptr);
    EXPECT_EQ(second.knownServers->File(), root / "salvo" / "known_servers");
    struct stat info {};
    ASSERT_EQ(::stat(shared.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace salvo
