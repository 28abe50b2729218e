// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/OfflineNetworkService.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace salvo {

// Stands in for a multiplayer service by answering a connect attempt with a ServerUnreachable
// disconnect, posted to the scene and delivered to the registered targets.
void OfflineNetworkService::ConnectUsingSettings() {
    Log("OfflineNetworkService::ConnectUsingSettings: no multiplayer server is configured");
    scene_.Post([this] {
        // Copy: a handler may unregister itself.
        const std::vector<NetworkCallbacks*> targets = targets_;
        // The copy keeps iteration valid, while the check against the live list skips a target
        // that an earlier handler removed. Targets added meanwhile wait for the next attempt.
        for (NetworkCallbacks* target : targets)
            if (std::find(targets_.begin(), targets_.end(), target) != targets_.end())
                target->OnDisconnected(DisconnectCause::ServerUnreachable);
    });
}

void OfflineNetworkService::AddCallbackTarget(NetworkCallbacks* target) {
    // Registering twice still gives one event per disconnect.
    if (std::find(targets_.begin(), targets_.end(), target) == targets_.end())
        targets_.push_back(target);
}

void OfflineNetworkService::RemoveCallbackTarget(NetworkCallbacks* target) {
    std::erase(targets_, target);
}

}  // namespace salvo
