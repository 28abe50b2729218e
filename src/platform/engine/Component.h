// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Routine.h"

namespace salvo {

class Scene;
class SceneObject;
class Transform;
struct Collision;

// Base of everything that lives on a scene object. The scene calls Awake when the component is
// added, Start once before its first Update, Update every frame while its object is active, and
// OnCollisionEnter on physics contacts.
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void Start() {}
    // The base version only tells the scene that this component has nothing to do per frame.
    virtual void Update() { baseUpdateRan_ = true; }
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision& collision) {}

    [[nodiscard]] SceneObject& gameObject() const { return *object_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] Scene& scene() const;

    // Runs the operation registered under name after the given game time; 0 s still waits for the
    // next frame. An unregistered name logs a line and schedules nothing.
    void Invoke(std::string_view name, double seconds);
    void StartRoutine(Routine routine);

    [[nodiscard]] bool HasInvokable(std::string_view name) const;

    bool enabled = true;

protected:
    Component() = default;
    // Registers an operation that may be invoked by name; in the constructor, before any call.
    // The name is a literal: the scene's pending calls keep a view of it.
    template <std::size_t N>
    void RegisterInvokable(const char (&name)[N], std::function<void()> operation) {
        AddInvokable(std::string_view(name, N - 1), std::move(operation));
    }

private:
    friend class Scene;
    friend class SceneObject;
    friend struct ComponentDelete;
    struct Invokable {
        std::string_view name;
        std::function<void()> operation;
    };
    void AddInvokable(std::string_view name, std::function<void()> operation);
    [[nodiscard]] const Invokable* FindInvokable(std::string_view name) const;

    SceneObject* object_ = nullptr;
    bool started_ = false;
    bool baseUpdateRan_ = false;
    // Destroyed this frame: the scene drops it from its lists at the end of the frame.
    bool forgotten_ = false;
    // The size of the block its scene's pool gave it.
    std::uint32_t poolBytes_ = 0;
    unsigned long long addedFrame_ = 0;
    // A component registers one or two: a short list is cheaper to build and search than a map.
    std::vector<Invokable> invokables_;
};

// A small number per component type, the same in every scene, for the scene's per-type lists.
[[nodiscard]] int NextComponentType();
template <typename T>
[[nodiscard]] int ComponentType() {
    static const int type = NextComponentType();
    return type;
}

// Gives a component's memory back to its scene's pool.
struct ComponentDelete {
    void operator()(Component* component) const noexcept;
};
using ComponentPtr = std::unique_ptr<Component, ComponentDelete>;

}  // namespace salvo
