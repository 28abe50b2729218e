// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ScenePool.h"
#include "platform/engine/Transform.h"

namespace salvo {

class Scene;

inline constexpr const char* kUntagged = "Untagged";

// An object's tag, read and written as a string; a change tells the scene, which keeps an index
// of its tagged objects so that finding one by tag never scans the whole scene.
class ObjectTag {
public:
    explicit ObjectTag(SceneObject& owner) : owner_(&owner) {}
    ObjectTag(const ObjectTag&) = delete;
    ObjectTag& operator=(const ObjectTag&) = delete;

    ObjectTag& operator=(std::string value);
    operator const std::string&() const { return value_; }
    [[nodiscard]] const std::string& str() const { return value_; }

    friend bool operator==(const ObjectTag& tag, std::string_view other) {
        return tag.value_ == other;
    }
    friend std::ostream& operator<<(std::ostream& out, const ObjectTag& tag) {
        return out << tag.value_;
    }

private:
    SceneObject* owner_;
    std::string value_ = kUntagged;
};

// A node of the scene: name, tag, active flag, transform, components and children. Owned by the
// Scene; made with Scene::CreateObject or a template.
class SceneObject {
public:
    SceneObject(Scene& scene, std::string name, unsigned long long id);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    ObjectTag tag{*this};

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] Scene& scene() const { return *scene_; }
    [[nodiscard]] unsigned long long Id() const { return id_; }

    void SetActive(bool active);
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    // Kept up to date by SetActive and by reparenting: read every frame, it costs no walk.
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    [[nodiscard]] bool IsDestroyed() const { return destroyed_; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        T* component = pool_->Create<T>(std::forward<Args>(args)...);
        component->poolBytes_ = static_cast<std::uint32_t>(sizeof(T));
        Attach(ComponentPtr(component), ComponentType<T>());
        return *component;
    }

    template <typename T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& component : components_)
            if (auto* found = dynamic_cast<T*>(component.get())) return found;
        return nullptr;
    }

    template <typename T>
    [[nodiscard]] T* GetComponentInChildren() const {
        if (auto* found = GetComponent<T>()) return found;
        for (Transform* child : transform_.Children())
            if (auto* found = child->Object().GetComponentInChildren<T>()) return found;
        return nullptr;
    }

    // The first descendant (depth first, in child order) with that name.
    [[nodiscard]] SceneObject* FindChild(const std::string& childName) const;

    using ComponentList = std::vector<ComponentPtr, PoolAllocator<ComponentPtr>>;
    [[nodiscard]] const ComponentList& Components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(ComponentPtr component, int type);
    // Recomputes the cached activity of this object and its subtree from the parent's.
    void RefreshHierarchyActivity();

    Scene* scene_;
    // The scene's, where its components live.
    ScenePool* pool_;
    unsigned long long id_;
    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    // Destroy was called on it: the scene may hold an entry for it still.
    bool destroyScheduled_ = false;
    bool surviveLoads_ = false;
    // Some component here waits for the object to become active before it can start.
    bool hasUnstarted_ = false;
    ComponentList components_;
};

// Gives an object's memory back to its scene's pool.
struct SceneObjectDelete {
    void operator()(SceneObject* object) const noexcept;
};

}  // namespace salvo
