// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Component.h"

#include <atomic>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace salvo {

// Numbers the component types and links a component to its scene: named operations, routines and
// pool memory all go through the owning object, which must be set and alive by then. The counter
// is atomic, so types first used on different threads still get different numbers.
int NextComponentType() {
    static std::atomic<int> next{0};
    return next++;
}

Transform& Component::transform() const { return object_->transform(); }

Scene& Component::scene() const { return object_->scene(); }

void Component::AddInvokable(std::string_view name, std::function<void()> operation) {
    // Registering a name again replaces its operation, so each name occurs once in the list.
    for (Invokable& known : invokables_) {
        if (known.name == name) {
            known.operation = std::move(operation);
            return;
        }
    }
    invokables_.push_back({name, std::move(operation)});
}

const Component::Invokable* Component::FindInvokable(std::string_view name) const {
    for (const Invokable& known : invokables_)
        if (known.name == name) return &known;
    return nullptr;
}

bool Component::HasInvokable(std::string_view name) const { return FindInvokable(name) != nullptr; }

void Component::Invoke(std::string_view name, double seconds) {
    const Invokable* invokable = FindInvokable(name);
    if (invokable == nullptr) {
        Log("Component::Invoke: no operation named \"" + std::string(name) + "\" on " +
            object_->name);
        return;
    }
    // Passes on the registered name rather than the caller's view, whose text may be gone before
    // the call is due.
    scene().ScheduleCall(*this, invokable->name, seconds);
}

void ComponentDelete::operator()(Component* component) const noexcept {
    // The pool and the block size are read first, because the component's fields are gone once its
    // destructor has run.
    ScenePool& pool = component->scene().Pool();
    const std::size_t bytes = component->poolBytes_;
    component->~Component();
    pool.Free(component, bytes);
}

void Component::StartRoutine(Routine routine) { scene().AddRoutine(*this, std::move(routine)); }

}  // namespace salvo
