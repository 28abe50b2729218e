// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/NetworkView.h"

#include "platform/engine/SceneObject.h"

namespace salvo {

namespace {
// Gives networked objects their identity while they are being built. A scope publishes an identity
// in a per-thread pointer, and a view that wakes inside it copies the fields into itself.
thread_local const NetworkIdentity* currentInstantiation = nullptr;
}  // namespace

NetworkInstantiationScope::NetworkInstantiationScope(NetworkIdentity identity)
    : identity_(std::move(identity)), previous_(currentInstantiation) {
    // Points into this scope's own member, so the scope must stay in place while it is current.
    currentInstantiation = &identity_;
}

// Restoring the outer scope's pointer requires scopes on a thread to end in reverse order.
NetworkInstantiationScope::~NetworkInstantiationScope() { currentInstantiation = previous_; }

const NetworkIdentity* NetworkInstantiationScope::Current() { return currentInstantiation; }

void NetworkView::Awake() {
    if (const NetworkIdentity* identity = NetworkInstantiationScope::Current()) {
        viewId = identity->viewId;
        ownerActor = identity->ownerActor;
        isMine = identity->isMine;
        templateName = identity->templateName;
    }
}

void NetworkView::OnDestroy() {
    if (destroyed) destroyed(*this);
}

bool IsMineNetworked(const Component& component) {
    if (const auto* view = component.gameObject().GetComponent<NetworkView>()) return view->isMine;
    // Covers components created before the view is added.
    if (const NetworkIdentity* identity = NetworkInstantiationScope::Current())
        return identity->isMine;
    return false;
}

}  // namespace salvo
