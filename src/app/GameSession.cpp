// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/GameSession.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/Config.h"
#include "battle/GameRecorder.h"
#include "control/GlobalController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebBindings.h"
#include "platform/web/WebHttpClient.h"
#else
#include "platform/http/CurlHttpClient.h"
#endif
#include "platform/net/EnetNetworkService.h"
#include "platform/net/protocol/TextSafety.h"
#include "platform/services/LocalPlatformServices.h"
#include "platform/services/OnlinePlatformServices.h"
#include "platform/services/StoreLeaderboardBackend.h"
#include "platform/services/store/KnownServers.h"
#include "platform/services/store/ReplayShelf.h"
#include "platform/services/store/SecretFile.h"
#include "presentation/PlayerNameEntry.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"

namespace salvo {

namespace {

struct ServerAddress {
    std::string host;
    std::uint16_t port = 0;
};

// The settings checks have already accepted the address as host:port.
ServerAddress SplitAddress(const std::string& address) {
    const auto colon = address.rfind(':');
    return {address.substr(0, colon),
            static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1)))};
}

// The name the player is known by: the configured one, else the login name; nothing when it is
// not a name the server takes.
std::optional<std::string> IdentityName(const Settings& settings) {
    std::string name =
        settings.playerName.empty() ? LocalPlatformServices::OsLoginName() : settings.playerName;
    if (name.empty() || net::NameProblem(name)) return std::nullopt;
    return name;
}

EnetNetworkSettings NetworkSettings(const Settings& settings,
                                    const net::ClientCredentials& credentials) {
    const ServerAddress server = SplitAddress(settings.serverAddress);
    EnetNetworkSettings network;
    network.host = server.host;
    network.port = server.port;
    network.timeoutMinimumMs = static_cast<std::uint32_t>(settings.networkTimeoutMs);
    network.timeoutMaximumMs = static_cast<std::uint32_t>(settings.networkTimeoutMs);
    // Rooms show a verified player by its name; without a key the session plays unverified.
    network.credentials = credentials;
    if (credentials.userKey) network.userName = IdentityName(settings);
    return network;
}

}  // namespace

std::filesystem::path PlayerNameFile() {
    return std::filesystem::path(Config::ConfigDir()) / "player-name";
}

std::optional<std::string> LoadPlayerName() {
    std::ifstream in(PlayerNameFile());
    if (!in) return std::nullopt;
    std::string name;
    std::getline(in, name);
    if (const auto problem = SettingChecks::PlayerName(name)) {
        LogNotice("GameSession: the kept player name " + *problem + "; the game asks again");
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> SavePlayerName(const std::string& name) {
    if (const auto problem = SettingChecks::PlayerName(name)) return "The name " + *problem;
    const std::filesystem::path file = PlayerNameFile();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Whole or not at all: a new name replaces the old one in one step.
    const std::filesystem::path staged = file.string() + ".new";
    {
        std::ofstream out(staged, std::ios::trunc);
        out << name << '\n';
        if (!out.flush()) return "The name could not be kept in " + file.string();
    }
    std::filesystem::rename(staged, file, error);
    if (error) return "The name could not be kept in " + file.string() + ": " + error.message();
#ifdef __EMSCRIPTEN__
    salvo_web_persist();
#endif
    return std::nullopt;
}

std::string AssetDir() {
    // An installed program keeps its assets beside its prefix (bin/salvo, share/salvo); a program
    // run from the build tree has no such folder and uses the source tree's.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "salvo";
        if (std::filesystem::is_directory(installed / "sounds", error)) return installed.string();
    }
#ifdef SALVO_ASSET_DIR
    return SALVO_ASSET_DIR;
#else
    return "assets";
#endif
}

net::ClientCredentials LoadCredentials() {
    const std::filesystem::path dir = Config::ConfigDir();
    std::error_code error;
    // Only a folder made here is made private: an existing one, perhaps a link to a shared or a
    // deliberately read-only folder, keeps the mode its owner gave it.
    if (std::filesystem::create_directories(dir, error) && !error) ::chmod(dir.c_str(), S_IRWXU);
    net::ClientCredentials credentials;
    const auto key =
        store::SecretFile::LoadOrCreate(dir / std::string(store::SecretFile::kPlayerKeyFileName));
    if (key.IsValid()) {
        credentials.userKey = key.SigningKey();
    } else {
        LogNotice("GameSession::LoadCredentials: " + key.Error());
    }
    const auto legacy =
        store::SecretFile::LoadExisting(dir / std::string(store::SecretFile::kLegacyFileName));
    if (legacy.IsValid()) {
        credentials.legacySecret = legacy.Value();
    } else if (!legacy.Error().empty()) {
        LogNotice("GameSession::LoadCredentials: " + legacy.Error());
    }
    credentials.knownServers = std::make_shared<const store::KnownServers>(
        dir / std::string(store::KnownServers::kFileName));
    return credentials;
}

std::unique_ptr<PlatformServices> MakePlatformServices(Scene& scene, const Settings& settings,
                                                       const net::ClientCredentials& credentials) {
    if (settings.serverConfigured) {
        const ServerAddress server = SplitAddress(settings.serverAddress);
        OnlineServicesSettings online;
        online.host = server.host;
        online.port = server.port;
        online.userName = settings.playerName;
        online.credentials = credentials;
        return std::make_unique<OnlinePlatformServices>(scene, online);
    }
    auto local = std::make_unique<LocalPlatformServices>(scene, settings.playerName);
    local->SetLeaderboardBackend(
        std::make_unique<StoreLeaderboardBackend>(scene, settings.dataDir));
    return local;
}

GameSession::GameSession(const Settings& given) : scene_(std::make_unique<Scene>()) {
    // The name the player chose before, unless the settings give one; a start with neither and
    // no usable login name asks for one.
    Settings settings = given;
    bool askName = false;
    if (settings.playerName.empty()) {
        if (const std::optional<std::string> kept = LoadPlayerName())
            settings.playerName = *kept;
        else
            // A browser has no login name; a desktop's may not be one the server takes.
            askName = !IdentityName(settings).has_value();
    }
    const uint64_t seed = settings.seed ? *settings.seed : std::random_device{}();
    Random::Seed(seed);
    // The multiplayer menu always tries the server (the local salvo-server unless another is
    // set); the leaderboards follow it only when a server was asked for, so a plain local game
    // keeps its scores without one.
    onlineServices_ = settings.serverConfigured;
    const net::ClientCredentials credentials = LoadCredentials();
    services_ = MakePlatformServices(*scene_, settings, credentials);
    auto network =
        std::make_unique<EnetNetworkService>(*scene_, NetworkSettings(settings, credentials));
    EnetNetworkService* enet = network.get();
    network_ = std::move(network);
#ifdef __EMSCRIPTEN__
    http_ = std::make_unique<WebHttpClient>();
#else
    http_ = std::make_unique<CurlHttpClient>(CurlHttpSettings{settings.caFile});
#endif
    scene_->seams.vr = &vr_;
    scene_->seams.services = services_.get();
    scene_->seams.network = network_.get();
    scene_->seams.http = http_.get();
    replays_ = std::make_unique<store::ReplayShelf>(
        std::filesystem::path(settings.dataDir) / "replays", store::ReplayShelf::Limits{});
    scene_->seams.replays = replays_.get();
#ifdef __EMSCRIPTEN__
    replays_->afterWrite = [] { salvo_web_persist(); };
#endif

    SceneOptions scene;
    scene.assetDir = AssetDir();
    scene.captions = settings.captions;
    scene.chat = settings.chat;
    BuildSalvoScene(*scene_, scene);
    for (GameRecorder* recorder : scene_->All<GameRecorder>()) recorder->seed = seed;
    for (ConnectivityProbe* probe : scene_->All<ConnectivityProbe>())
        probe->probeUrl = settings.probeUrl;
    for (PlayerNameEntry* entry : scene_->All<PlayerNameEntry>()) {
        entry->SetCurrentName(IdentityName(settings).value_or(""));
        entry->askOnStart = askName;
        const bool keyed = credentials.userKey != nullptr;
        entry->onChosen = [this, enet,
                           keyed](const std::string& name) -> std::optional<std::string> {
            if (std::optional<std::string> error = SavePlayerName(name)) return error;
            services_->SetUserName(name);
            network_->SetNickName(name);
            if (keyed) enet->SetUserName(name);
            if (GlobalController::Instance) GlobalController::Instance->PlayerName = name;
            return std::nullopt;
        };
    }
}

std::vector<std::string> GameSession::FinishWrites(std::chrono::milliseconds bound) {
    return services_ ? services_->FinishWrites(bound) : std::vector<std::string>{};
}

GameSession::~GameSession() {
    // The services first, while the scene can still take their last completions; then the
    // scene, whose components let go of the network service as they are destroyed.
    scene_->seams.services = nullptr;
    services_.reset();
    scene_.reset();
    network_.reset();
}

}  // namespace salvo
