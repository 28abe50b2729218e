// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class NetworkObservable;

// Who a networked object belongs to.
struct NetworkIdentity {
    uint32_t viewId = 0;
    int ownerActor = 0;
    bool isMine = false;
    std::string templateName;
};

// Held by a service while it builds a networked object from its template, so that creation
// handlers running inside the build (components are awake the moment they are added) already
// know the object's identity. Scopes nest; each thread has its own.
class NetworkInstantiationScope {
public:
    explicit NetworkInstantiationScope(NetworkIdentity identity);
    ~NetworkInstantiationScope();
    NetworkInstantiationScope(const NetworkInstantiationScope&) = delete;
    NetworkInstantiationScope& operator=(const NetworkInstantiationScope&) = delete;

    // The identity of the object being built on this thread, or nullptr.
    [[nodiscard]] static const NetworkIdentity* Current();

private:
    NetworkIdentity identity_;
    const NetworkIdentity* previous_;
};

// Identity and ownership of a networked object; the service sets it before the template's
// components see their creation handler. A view added while its object is being instantiated
// takes its identity from the scope.
class NetworkView : public Component {
public:
    uint32_t viewId = 0;
    int ownerActor = 0;
    bool isMine = false;
    bool syncTransform = true;
    std::vector<NetworkObservable*> observed;
    std::string templateName;
    // Set by the service that made the object, so that it forgets an object the scene destroys.
    std::function<void(NetworkView&)> destroyed;

    void Awake() override;
    void OnDestroy() override;
};

// Whether the local player owns the networked object of this component: its view says so, or,
// while the object is still being built, the instantiation scope does. False for objects that are
// not networked.
[[nodiscard]] bool IsMineNetworked(const Component& component);

}  // namespace salvo
