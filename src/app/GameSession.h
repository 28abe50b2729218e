// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "platform/net/NetClient.h"
#include "platform/vr/HeadlessVrRuntime.h"

namespace salvo {

class Scene;
class PlatformServices;
class NetworkService;
class HttpClient;
namespace store {
class ReplayShelf;
}  // namespace store

// One running game: the scene, built, with the platform seams the program chose for it. Tests
// make one to play through the same wiring as the program.
class GameSession {
public:
    explicit GameSession(const Settings& settings);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    [[nodiscard]] Scene& scene() { return *scene_; }
    [[nodiscard]] HeadlessVrRuntime& vr() { return vr_; }
    // As PlatformServices::FinishWrites, for the services this session made.
    [[nodiscard]] std::vector<std::string> FinishWrites(std::chrono::milliseconds bound);
    // True when the leaderboards are the server's.
    [[nodiscard]] bool OnlineServices() const { return onlineServices_; }

private:
    HeadlessVrRuntime vr_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<PlatformServices> services_;
    std::unique_ptr<NetworkService> network_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<store::ReplayShelf> replays_;
    bool onlineServices_ = false;
};

// The platform services the settings ask for: the server's leaderboards when a server was
// configured explicitly, otherwise the local SQLite store in the data dir.
[[nodiscard]] std::unique_ptr<PlatformServices> MakePlatformServices(
    Scene& scene, const Settings& settings, const net::ClientCredentials& credentials);

// The player's credentials from the config dir: the signing key in salvo/identity.key (made on
// first run), an older client's salvo/secret when there is one, and the servers' keys pinned in
// salvo/known_servers. An unusable key is logged (never its value) and gives none: boards can
// then be read but not written.
[[nodiscard]] net::ClientCredentials LoadCredentials();

// The name the player chose on the name panel, kept in salvo/player-name of the config dir:
// nothing when none was kept or it is not a usable name (logged). Saving returns an error text
// for the player when the name could not be kept.
[[nodiscard]] std::filesystem::path PlayerNameFile();
[[nodiscard]] std::optional<std::string> LoadPlayerName();
[[nodiscard]] std::optional<std::string> SavePlayerName(const std::string& name);

// Where the program finds its sounds: the installed share/salvo, else the source tree's assets.
[[nodiscard]] std::string AssetDir();

}  // namespace salvo
