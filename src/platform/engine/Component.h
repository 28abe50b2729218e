#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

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
    // Registers an operation that may be invoked by name.
    void RegisterInvokable(std::string name, std::function<void()> operation);

private:
    friend class Scene;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool started_ = false;
    bool baseUpdateRan_ = false;
    unsigned long long addedFrame_ = 0;
    std::unordered_map<std::string, std::function<void()>> invokables_;
};

}  // namespace salvo
