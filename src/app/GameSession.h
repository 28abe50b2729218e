#pragma once

#include <memory>

#include "app/Settings.h"
#include "platform/vr/HeadlessVrRuntime.h"

namespace salvo {

class Scene;
class LocalPlatformServices;
class NetworkService;
class HttpClient;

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

private:
    HeadlessVrRuntime vr_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<LocalPlatformServices> services_;
    std::unique_ptr<NetworkService> network_;
    std::unique_ptr<HttpClient> http_;
};

// Where the program finds its sounds and fonts.
[[nodiscard]] const char* AssetDir();

}  // namespace salvo
