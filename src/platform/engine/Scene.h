// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ScenePool.h"

namespace salvo {

class VrRuntime;
class PlatformServices;
class NetworkService;
class HttpClient;
namespace store {
class ReplayShelf;
}  // namespace store
class PointerSystem;
class Physics;
class BoxCollider;
class Rigidbody;
struct Material;
struct AudioClip;

// The frame of a run without a display to pace it, and of the tests: the headset's 72 Hz.
inline constexpr double kFrameSeconds = 1.0 / 72.0;

// Game time of the running scene, in seconds.
struct GameClock {
    double time = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    unsigned long long frameCount = 0;
};

// A named factory that builds a fresh object hierarchy; no cloning of live objects.
struct Template {
    std::string name;
    std::function<SceneObject&(Scene&)> build;
};

// The platform seams the game reaches through its scene; the program chooses the implementations.
struct PlatformSeams {
    VrRuntime* vr = nullptr;
    PlatformServices* services = nullptr;
    NetworkService* network = nullptr;
    HttpClient* http = nullptr;
    // Where finished games are kept as replays; none keeps nothing.
    store::ReplayShelf* replays = nullptr;
};

class Scene;

// What an owner (a service, a component) has registered with its scene: pump hooks and posted
// work. Dropping the handle or calling Cancel removes them all at once; nothing of them runs
// afterwards. A handle may outlive its scene (a service torn down after it), and then does
// nothing.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Cancel(); }

    void Cancel();
    [[nodiscard]] bool Active() const;
    // For a callback that may outlive the handle's owner: Scene::Live(id) tells it whether to run.
    [[nodiscard]] unsigned long long Id() const { return id_; }

    // Shared between a scene and its handles; the scene clears it as it goes.
    struct Book {
        Scene* scene;
    };

private:
    friend class Scene;
    Subscription(std::shared_ptr<Book> book, unsigned long long id)
        : book_(std::move(book)), id_(id) {}

    std::shared_ptr<Book> book_;
    unsigned long long id_ = 0;
};

// Owns every scene object and runs the frame loop: clock, event pump, Starts, Updates, physics,
// due delayed calls, due routines, end-of-frame destruction.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Takes effect at the end of the frame, or after the delay.
    void Destroy(SceneObject* object, double delaySeconds = 0.0);
    void DontDestroyOnLoad(SceneObject& object);
    // Destroys every object not marked to survive loads and runs the builder; inside a frame the
    // load waits for the end of that frame.
    void Load(std::function<void(Scene&)> builder);

    // The first active object with that tag, in creation order.
    [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    [[nodiscard]] SceneObject* FindByName(const std::string& name) const;
    [[nodiscard]] std::vector<SceneObject*> Objects() const;
    // The live object with that id, or nullptr once it is destroyed.
    [[nodiscard]] SceneObject* FindById(unsigned long long id) const;
    // Every live component of exactly this type, in the order they were added, kept as
    // components come and go so that the renderer, audio and input never scan the scene. A
    // component leaves with the others of its object at the end of the frame that destroys it.
    template <typename T>
    class Components {
    public:
        class Iterator {
        public:
            explicit Iterator(std::vector<Component*>::const_iterator at) : at_(at) {}
            T* operator*() const { return static_cast<T*>(*at_); }
            Iterator& operator++() {
                ++at_;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at_ != other.at_; }

        private:
            std::vector<Component*>::const_iterator at_;
        };
        explicit Components(const std::vector<Component*>* items) : items_(items) {}
        [[nodiscard]] Iterator begin() const { return Iterator(Items().begin()); }
        [[nodiscard]] Iterator end() const { return Iterator(Items().end()); }
        [[nodiscard]] bool empty() const { return Items().empty(); }
        [[nodiscard]] std::size_t size() const { return Items().size(); }

    private:
        const std::vector<Component*>& Items() const {
            static const std::vector<Component*> none;
            return items_ != nullptr ? *items_ : none;
        }
        const std::vector<Component*>* items_;
    };
    template <typename T>
    [[nodiscard]] Components<T> All() const {
        const auto type = static_cast<std::size_t>(ComponentType<T>());
        return Components<T>(type < byType_.size() ? &byType_[type] : nullptr);
    }

    // Every component of this type or one derived from it, by a scan of the whole scene.
    template <typename T>
    [[nodiscard]] std::vector<T*> FindAll() const {
        std::vector<T*> found;
        for (const auto& object : objects_)
            if (!object->IsDestroyed())
                for (const auto& component : object->Components())
                    if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
        return found;
    }

    const Template* RegisterTemplate(std::string name, std::function<SceneObject&(Scene&)> build);
    [[nodiscard]] const Template* FindTemplate(const std::string& name) const;
    // Builds the template; with a parent, the template's own pose becomes the local pose under it.
    SceneObject& Instantiate(const Template* prefab, Transform* parent = nullptr);

    Material* CreateMaterial(std::string name, std::string shader, glm::vec4 color);
    AudioClip* CreateClip(std::string name, std::string file, float lengthSeconds);
    void DefinePath(std::string name, std::vector<glm::vec3> points);
    [[nodiscard]] const std::vector<glm::vec3>* FindPath(const std::string& name) const;

    // Runs one frame of the given length.
    void Step(double frameSeconds);
    [[nodiscard]] const GameClock& Clock() const { return clock_; }
    // Game seconds per frame second from the next step on (a replay at 2x, or paused at 0);
    // unscaledDeltaTime keeps the frame's own length.
    void SetTimeScale(double scale) { timeScale_ = scale < 0.0 ? 0.0 : scale; }
    [[nodiscard]] double TimeScale() const { return timeScale_; }
    [[nodiscard]] bool InFrame() const { return inFrame_; }

    // A new owner of hooks and posted work; call on the scene's thread.
    [[nodiscard]] Subscription Subscribe();
    // Whether the subscription is still in force (on the scene's thread).
    [[nodiscard]] bool Live(const Subscription& owner) const;
    [[nodiscard]] bool Live(unsigned long long subscription) const;
    // Thread-safe: queues work for the main thread's next event pump; work of an owner that has
    // cancelled by then is dropped.
    void Post(std::function<void()> work);
    void Post(const Subscription& owner, std::function<void()> work);
    // Runs the posted work now, outside a frame: for the end of a run, when no frame follows.
    void RunPostedWork();
    // Runs every frame in the event pump, before the posted work (network services poll here),
    // until its owner cancels.
    void AddPumpHook(const Subscription& owner, std::function<void()> hook);

    // Every live collider and body, kept as components come and go, so that physics never scans
    // the whole scene.
    [[nodiscard]] const std::vector<BoxCollider*>& Colliders() const { return colliders_; }
    [[nodiscard]] const std::vector<Rigidbody*>& Bodies() const { return bodies_; }
    // type: the component's exact type (ComponentType).
    void OnComponentAdded(Component* component, int type);
    // Used by ObjectTag: the object's tag was previous and has changed.
    void Retag(SceneObject& object, const std::string& previous);
    void OnActivated(SceneObject& object);

    [[nodiscard]] PointerSystem& Pointer() { return *pointer_; }
    [[nodiscard]] Physics& PhysicsWorld() { return *physics_; }
    PlatformSeams seams;
    // What the platform's renderer counted of its last frame, for the frame-rate readout; empty
    // where nothing is drawn.
    std::string renderFigures;

    // Used by Component.
    // name: as the target registered it.
    void ScheduleCall(Component& target, std::string_view name, double seconds);
    void AddRoutine(Component& owner, Routine routine);
    void ScheduleWake(Routine::Handle handle, double seconds);

    void SetQuitRequested() { quitRequested_ = true; }
    [[nodiscard]] bool QuitRequested() const { return quitRequested_; }

    // The scene the calling thread works in: the one built, stepped, loaded or entered last on
    // it, nullptr when that one is gone. Its single instances (SceneSlot) and random numbers are
    // the ones the game's code sees, so two scenes, in one thread or in two, keep apart.
    [[nodiscard]] static Scene* Current();
    // Unique in the process, never reused: a key that outlives the scene's address.
    [[nodiscard]] unsigned long long Serial() const { return serial_; }
    void MakeCurrent();

    // Used by SceneSlot and Random.
    [[nodiscard]] void* Slot(const void* key) const;
    void SetSlot(const void* key, void* value);
    [[nodiscard]] std::mt19937_64& RandomEngine() { return random_; }

    // Where its objects and components live; declared first, so it goes last.
    [[nodiscard]] ScenePool& Pool() { return pool_; }

private:
    ScenePool pool_;
    unsigned long long serial_;
    // Few single instances, read often: a short list beats a map.
    std::vector<std::pair<const void*, void*>> slots_;
    std::mt19937_64 random_;
    struct PendingCall {
        Component* target;
        std::string_view name;
        double due;
        unsigned long long scheduledFrame;
        unsigned long long sequence;
    };
    struct RunningRoutine {
        Component* owner;
        Routine::Handle handle;
    };
    struct PendingDestroy {
        SceneObject* object;
        double due;
    };

    void PumpEvents();
    void RunStarts();
    void StartReady(SceneObject& object);
    void StartSubtree(SceneObject& root);
    void RunUpdates();
    void RunDueCalls();
    void RunDueRoutines();
    void RunDestruction();
    void DestroyNow(SceneObject* object);
    void DestroyTree(SceneObject& object);
    void ForgetComponent(Component* component);
    void FlushForgotten();
    // Frees the objects destroyed so far, once nothing refers to them any more.
    void EraseDestroyed();
    void ApplyLoad();
    [[nodiscard]] std::vector<SceneObject*>* Tagged(std::string_view tag);
    [[nodiscard]] const std::vector<SceneObject*>* Tagged(std::string_view tag) const;

    std::vector<std::unique_ptr<SceneObject, SceneObjectDelete>> objects_;
    // The objects with a tag other than the default, per tag in creation order; there are few
    // tags, so a short list beats a map.
    std::vector<std::pair<std::string, std::vector<SceneObject*>>> tagged_;
    unsigned long long nextObjectId_ = 1;
    std::map<std::string, std::unique_ptr<Template>> templates_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::unique_ptr<AudioClip>> clips_;
    std::map<std::string, std::vector<glm::vec3>> paths_;

    std::vector<PendingCall> calls_;
    std::vector<PendingCall> dueCalls_;
    unsigned long long nextCallSequence_ = 0;
    std::vector<RunningRoutine> routines_;
    std::vector<PendingDestroy> destroys_;
    std::optional<std::function<void(Scene&)>> pendingLoad_;

    std::mutex postMutex_;
    struct OwnedWork {
        unsigned long long owner;  // 0: nobody's, never dropped
        std::function<void()> work;
    };
    friend class Subscription;
    void Cancel(unsigned long long owner);

    std::deque<OwnedWork> posted_;
    std::vector<OwnedWork> pumpHooks_;
    std::unordered_set<unsigned long long> subscriptions_;
    std::shared_ptr<Subscription::Book> book_ =
        std::make_shared<Subscription::Book>(Subscription::Book{this});
    unsigned long long nextSubscription_ = 0;

    // Components added since the last Start pass, and objects switched on since then: the only
    // places where a component can become ready to start.
    std::vector<Component*> unstarted_;
    std::vector<SceneObject*> activated_;
    std::vector<SceneObject*> activatedScratch_;
    // Parents whose lists still hold children destroyed this frame.
    std::vector<Transform*> losingChildren_;
    std::vector<Component*> waitingScratch_;
    std::vector<Component*> updating_;
    // Components destroyed since the last flush; each is marked, so the flush tests a flag.
    std::vector<Component*> forgotten_;
    // By ComponentType.
    std::vector<std::vector<Component*>> byType_;
    std::vector<BoxCollider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::unique_ptr<PointerSystem> pointer_;
    std::unique_ptr<Physics> physics_;
    GameClock clock_;
    double timeScale_ = 1.0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
};

}  // namespace salvo
