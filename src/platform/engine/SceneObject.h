#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace salvo {

class Scene;

inline constexpr const char* kUntagged = "Untagged";

// A node of the scene: name, tag, active flag, transform, components and children. Owned by the
// Scene; made with Scene::CreateObject or a template.
class SceneObject {
public:
    SceneObject(Scene& scene, std::string name, unsigned long long id);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = kUntagged;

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
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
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

    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const {
        return components_;
    }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    // Recomputes the cached activity of this object and its subtree from the parent's.
    void RefreshHierarchyActivity();

    Scene* scene_;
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
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace salvo
