/*
 * Hands every caller an offline service bound to the given scene; no setting, the server address
 * included, changes that.
 */
#include "platform/web/WebNetwork.h"

#include "app/Settings.h"
#include "platform/net/OfflineNetworkService.h"

namespace salvo {

std::unique_ptr<NetworkService> MakeWebNetworkService(Scene& scene, const Settings& settings) {
    (void)settings;
    return std::make_unique<OfflineNetworkService>(scene);
}

}  // namespace salvo
