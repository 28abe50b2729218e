#include "app/GameSession.h"

#include <random>

#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/net/OfflineNetworkService.h"
#include "platform/services/LocalPlatformServices.h"
#include "platform/services/StoreLeaderboardBackend.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"

namespace salvo {

const char* AssetDir() {
#ifdef SALVO_ASSET_DIR
    return SALVO_ASSET_DIR;
#else
    return "assets";
#endif
}

GameSession::GameSession(const Settings& settings) : scene_(std::make_unique<Scene>()) {
    Random::Seed(settings.seed ? *settings.seed : std::random_device{}());
    services_ = std::make_unique<LocalPlatformServices>(*scene_, settings.playerName);
    services_->SetLeaderboardBackend(
        std::make_unique<StoreLeaderboardBackend>(*scene_, settings.dataDir));
    network_ = std::make_unique<OfflineNetworkService>(*scene_);
    http_ = std::make_unique<CurlHttpClient>(CurlHttpSettings{settings.caFile});
    scene_->seams.vr = &vr_;
    scene_->seams.services = services_.get();
    scene_->seams.network = network_.get();
    scene_->seams.http = http_.get();

    BuildSalvoScene(*scene_, SceneOptions{AssetDir(), true});
    for (ConnectivityProbe* probe : scene_->FindAll<ConnectivityProbe>())
        probe->probeUrl = settings.probeUrl;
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
