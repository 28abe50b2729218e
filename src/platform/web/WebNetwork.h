#pragma once

#include <memory>

namespace salvo {

class Scene;
class NetworkService;
struct Settings;

// The networking service of the browser build.
[[nodiscard]] std::unique_ptr<NetworkService> MakeWebNetworkService(Scene& scene,
                                                                    const Settings& settings);

}  // namespace salvo
