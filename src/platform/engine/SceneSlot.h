// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/engine/Scene.h"

namespace salvo {

// A class-wide single instance that belongs to a scene. Declared as a static member and used as
// a plain pointer (`Instance = this`, `Instance->field`, `Instance == nullptr`), it reads and
// writes the slot of the current scene, so each scene has its own.
template <class T>
class SceneSlot {
public:
    SceneSlot() = default;
    SceneSlot(const SceneSlot&) = delete;
    SceneSlot& operator=(const SceneSlot&) = delete;

    operator T*() const {
        const Scene* scene = Scene::Current();
        return scene != nullptr ? static_cast<T*>(scene->Slot(this)) : nullptr;
    }
    T* operator->() const { return *this; }
    SceneSlot& operator=(T* value) {
        if (Scene* scene = Scene::Current()) scene->SetSlot(this, value);
        return *this;
    }
};

}  // namespace salvo
