// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Scene.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Random.h"
#include "platform/engine/Render.h"

namespace salvo {
namespace {

// Frame times are sums of floating-point steps; a call due at 2.1 s must not slip a frame because
// 2.1 s of 1/72 s frames adds up to a hair less.
constexpr double kDueTolerance = 1e-6;

bool SurvivesLoads(const SceneObject& object, const std::vector<SceneObject*>& marked) {
    for (const Transform* t = &object.transform(); t; t = t->Parent())
        if (std::find(marked.begin(), marked.end(), &t->Object()) != marked.end()) return true;
    return false;
}

}  // namespace

namespace {
thread_local Scene* currentScene = nullptr;

unsigned long long NextSerial() {
    static std::atomic<unsigned long long> next{1};
    return next++;
}
}  // namespace

// A new scene's generator is seeded from the process's, so a seed given before it is built holds
// for it, and two scenes built one after the other draw different numbers.
Scene::Scene()
    : serial_(NextSerial()),
      random_(Random::SceneSeed()),
      pointer_(std::make_unique<PointerSystem>(*this)),
      physics_(std::make_unique<Physics>(*this)) {
    MakeCurrent();
}

Scene* Scene::Current() { return currentScene; }

void Scene::MakeCurrent() { currentScene = this; }

void* Scene::Slot(const void* key) const {
    for (const auto& [slot, value] : slots_)
        if (slot == key) return value;
    return nullptr;
}

void Scene::SetSlot(const void* key, void* value) {
    for (auto& [slot, stored] : slots_) {
        if (slot == key) {
            stored = value;
            return;
        }
    }
    slots_.emplace_back(key, value);
}

Scene::~Scene() {
    // The components' OnDestroy see this scene's instances; afterwards the thread goes back to
    // the scene it was in, unless that was this one.
    Scene* const previous = currentScene;
    MakeCurrent();
    for (auto& routine : routines_)
        if (routine.handle) routine.handle.destroy();
    routines_.clear();
    calls_.clear();
    // Newest first, the reverse of creation: a child made under its parent hears it before the
    // parent does. The transforms' links are cut before any object is freed, so none is left
    // pointing at a parent or child that is gone, whatever the order.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        for (auto& component : (*it)->components_) component->OnDestroy();
    }
    for (auto& object : objects_) {
        object->transform_.parent_ = nullptr;
        object->transform_.children_.clear();
    }
    tagged_.clear();
    objects_.clear();
    // Handles that outlive the scene (services torn down after it) find it gone.
    book_->scene = nullptr;
    currentScene = previous == this ? nullptr : previous;
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    SceneObject* created = pool_.Create<SceneObject>(*this, std::move(name), nextObjectId_++);
    objects_.emplace_back(created);
    SceneObject& object = *created;
    if (parent) object.transform().SetParent(parent, false);
    return object;
}

void Scene::Destroy(SceneObject* object, double delaySeconds) {
    if (!object || object->IsDestroyed()) return;
    const double due =
        delaySeconds > 0.0 ? clock_.time + delaySeconds : -std::numeric_limits<double>::infinity();
    destroys_.push_back({object, due});
    object->destroyScheduled_ = true;
}

void Scene::DontDestroyOnLoad(SceneObject& object) { object.surviveLoads_ = true; }

void Scene::Load(std::function<void(Scene&)> builder) {
    MakeCurrent();
    pendingLoad_ = std::move(builder);
    if (!inFrame_) ApplyLoad();
}

void Scene::ApplyLoad() {
    if (!pendingLoad_) return;
    auto builder = std::move(*pendingLoad_);
    pendingLoad_.reset();
    std::vector<SceneObject*> marked;
    for (const auto& object : objects_)
        if (object->surviveLoads_ && !object->destroyed_) marked.push_back(object.get());
    std::vector<SceneObject*> roots;
    for (const auto& object : objects_)
        if (!object->destroyed_ && !object->transform().Parent() && !SurvivesLoads(*object, marked))
            roots.push_back(object.get());
    for (SceneObject* root : roots) DestroyNow(root);
    EraseDestroyed();
    builder(*this);
}

std::vector<SceneObject*>* Scene::Tagged(std::string_view tag) {
    for (auto& [known, objects] : tagged_)
        if (known == tag) return &objects;
    return nullptr;
}

const std::vector<SceneObject*>* Scene::Tagged(std::string_view tag) const {
    return const_cast<Scene*>(this)->Tagged(tag);
}

void Scene::Retag(SceneObject& object, const std::string& previous) {
    if (previous != kUntagged)
        if (std::vector<SceneObject*>* list = Tagged(previous)) std::erase(*list, &object);
    const std::string& tag = object.tag;
    if (tag == kUntagged) return;
    std::vector<SceneObject*>* list = Tagged(tag);
    if (list == nullptr) list = &tagged_.emplace_back(tag, std::vector<SceneObject*>{}).second;
    // Ids grow with creation, so this keeps the order a scan of the scene would find.
    const auto at = std::lower_bound(
        list->begin(), list->end(), object.Id(),
        [](const SceneObject* listed, unsigned long long id) { return listed->Id() < id; });
    list->insert(at, &object);
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    if (tag != kUntagged) {
        if (const std::vector<SceneObject*>* list = Tagged(tag))
            for (SceneObject* object : *list)
                if (!object->destroyed_ && object->activeInHierarchy()) return object;
        return nullptr;
    }
    for (const auto& object : objects_)
        if (!object->destroyed_ && object->tag == tag && object->activeInHierarchy())
            return object.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    if (tag != kUntagged) {
        if (const std::vector<SceneObject*>* list = Tagged(tag))
            for (SceneObject* object : *list)
                if (!object->destroyed_ && object->activeInHierarchy()) found.push_back(object);
        return found;
    }
    for (const auto& object : objects_)
        if (!object->destroyed_ && object->tag == tag && object->activeInHierarchy())
            found.push_back(object.get());
    return found;
}

SceneObject* Scene::FindByName(const std::string& name) const {
    for (const auto& object : objects_)
        if (!object->destroyed_ && object->name == name) return object.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::Objects() const {
    std::vector<SceneObject*> all;
    all.reserve(objects_.size());
    for (const auto& object : objects_)
        if (!object->destroyed_) all.push_back(object.get());
    return all;
}

SceneObject* Scene::FindById(unsigned long long id) const {
    // Ids grow with creation and objects are kept in creation order.
    const auto found = std::lower_bound(
        objects_.begin(), objects_.end(), id,
        [](const auto& object, unsigned long long wanted) { return object->Id() < wanted; });
    if (found == objects_.end() || (*found)->Id() != id || (*found)->destroyed_) return nullptr;
    return found->get();
}

const Template* Scene::RegisterTemplate(std::string name,
                                        std::function<SceneObject&(Scene&)> build) {
    auto prefab = std::make_unique<Template>(Template{name, std::move(build)});
    const Template* raw = prefab.get();
    templates_[std::move(name)] = std::move(prefab);
    return raw;
}

const Template* Scene::FindTemplate(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

SceneObject& Scene::Instantiate(const Template* prefab, Transform* parent) {
    SceneObject& object = prefab->build(*this);
    if (parent) object.transform().SetParent(parent, false);
    return object;
}

Material* Scene::CreateMaterial(std::string name, std::string shader, glm::vec4 color) {
    auto material = std::make_unique<Material>();
    material->name = std::move(name);
    material->shader = std::move(shader);
    material->color = color;
    materials_.push_back(std::move(material));
    return materials_.back().get();
}

AudioClip* Scene::CreateClip(std::string name, std::string file, float lengthSeconds) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::move(name);
    clip->file = std::move(file);
    clip->lengthSeconds = lengthSeconds;
    clips_.push_back(std::move(clip));
    return clips_.back().get();
}

void Scene::DefinePath(std::string name, std::vector<glm::vec3> points) {
    paths_[std::move(name)] = std::move(points);
}

const std::vector<glm::vec3>* Scene::FindPath(const std::string& name) const {
    auto it = paths_.find(name);
    return it == paths_.end() ? nullptr : &it->second;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Cancel();
        book_ = std::move(other.book_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool Subscription::Active() const { return book_ != nullptr && book_->scene != nullptr; }

void Subscription::Cancel() {
    if (Active()) book_->scene->Cancel(id_);
    book_.reset();
}

Subscription Scene::Subscribe() {
    const unsigned long long id = ++nextSubscription_;
    subscriptions_.insert(id);
    return Subscription(book_, id);
}

bool Scene::Live(const Subscription& owner) const {
    return owner.book_ == book_ && Live(owner.id_);
}

bool Scene::Live(unsigned long long owner) const {
    return owner == 0 || subscriptions_.count(owner) != 0;
}

void Scene::Cancel(unsigned long long owner) {
    subscriptions_.erase(owner);
    // Cancelled from inside the pump, a hook's slot is emptied now and removed after it.
    for (OwnedWork& hook : pumpHooks_)
        if (hook.owner == owner) hook.work = nullptr;
    std::lock_guard lock(postMutex_);
    std::erase_if(posted_, [owner](const OwnedWork& item) { return item.owner == owner; });
}

void Scene::Post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back({0, std::move(work)});
}

void Scene::Post(const Subscription& owner, std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back({owner.id_, std::move(work)});
}

void Scene::AddPumpHook(const Subscription& owner, std::function<void()> hook) {
    pumpHooks_.push_back({owner.id_, std::move(hook)});
}

void Scene::ScheduleCall(Component& target, std::string_view name, double seconds) {
    calls_.push_back({&target, name, clock_.time + std::max(0.0, seconds), clock_.frameCount,
                      nextCallSequence_++});
}

void Scene::AddRoutine(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return;
    if (owner.gameObject().IsDestroyed() || !owner.gameObject().activeInHierarchy()) {
        Log("Scene::AddRoutine: " + owner.gameObject().name +
            " is inactive; the routine does not start");
        handle.destroy();
        return;
    }
    handle.promise().scene = this;
    routines_.push_back({&owner, handle});
    handle.resume();
    if (handle.done()) {
        auto it = std::find_if(routines_.begin(), routines_.end(),
                               [&](const RunningRoutine& r) { return r.handle == handle; });
        if (it != routines_.end()) routines_.erase(it);
        handle.destroy();
    }
}

void Scene::ScheduleWake(Routine::Handle handle, double seconds) {
    handle.promise().wakeTime = clock_.time + std::max(0.0, seconds);
    handle.promise().wakeFrame = clock_.frameCount + 1;
}

void Scene::Step(double frameSeconds) {
    MakeCurrent();
    inFrame_ = true;
    ++clock_.frameCount;
    const double gameSeconds = frameSeconds * timeScale_;
    clock_.time += gameSeconds;
    clock_.deltaTime = static_cast<float>(gameSeconds);
    clock_.unscaledDeltaTime = static_cast<float>(frameSeconds);
    PumpEvents();
    RunStarts();
    RunUpdates();
    if (gameSeconds > 0.0) physics_->Step(static_cast<float>(gameSeconds));
    RunDueCalls();
    RunDueRoutines();
    RunDestruction();
    inFrame_ = false;
    ApplyLoad();
}

void Scene::PumpEvents() {
    for (std::size_t i = 0; i < pumpHooks_.size(); ++i) {
        // A copy: the hook may cancel itself, or add another, while it runs.
        const std::function<void()> hook = pumpHooks_[i].work;
        if (hook) hook();
    }
    std::erase_if(pumpHooks_, [](const OwnedWork& hook) { return !hook.work; });
    RunPostedWork();
    pointer_->Process();
}

void Scene::RunPostedWork() {
    std::unique_lock lock(postMutex_);
    // Most frames have none, and even an empty queue costs an allocation to make.
    if (posted_.empty()) return;
    std::deque<OwnedWork> work;
    work.swap(posted_);
    lock.unlock();
    // An earlier item may cancel the owner of a later one.
    for (OwnedWork& item : work)
        if (Live(item.owner)) item.work();
}

void Scene::OnActivated(SceneObject& object) { activated_.push_back(&object); }

void Scene::StartReady(SceneObject& object) {
    object.hasUnstarted_ = false;
    for (std::size_t c = 0; c < object.components_.size(); ++c) {
        Component* component = object.components_[c].get();
        if (component->started_) continue;
        if (component->addedFrame_ >= clock_.frameCount) {
            object.hasUnstarted_ = true;  // still in unstarted_, starts next frame
            continue;
        }
        component->started_ = true;
        updating_.push_back(component);
        component->Start();
        if (object.destroyed_ || !object.activeInHierarchy()) {
            object.hasUnstarted_ = true;
            return;
        }
    }
}

void Scene::StartSubtree(SceneObject& root) {
    if (root.destroyed_ || !root.activeInHierarchy()) return;
    if (root.hasUnstarted_) StartReady(root);
    const Transform::ChildList children = root.transform_.Children();
    for (Transform* child : children) StartSubtree(child->Object());
}

void Scene::RunStarts() {
    // Objects switched on may hold components that waited for them, down their whole subtree.
    // The lists trade buffers with scratch ones kept from frame to frame, so a frame allocates
    // nothing for them.
    std::vector<SceneObject*>& activated = activatedScratch_;
    activated.clear();
    activated.swap(activated_);
    for (SceneObject* object : activated) StartSubtree(*object);

    // New components start in the first frame after they came, once their object is active;
    // those on inactive objects wait for an activation instead of being polled every frame.
    const std::size_t count = unstarted_.size();
    std::vector<Component*>& waiting = waitingScratch_;
    waiting.clear();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = unstarted_[i];
        if (!component || component->started_) continue;
        SceneObject& object = component->gameObject();
        if (object.destroyed_) continue;
        if (component->addedFrame_ >= clock_.frameCount) {
            waiting.push_back(component);
            continue;
        }
        if (!object.activeInHierarchy()) {
            object.hasUnstarted_ = true;
            continue;
        }
        component->started_ = true;
        updating_.push_back(component);
        component->Start();
    }
    for (std::size_t i = count; i < unstarted_.size(); ++i)
        if (unstarted_[i]) waiting.push_back(unstarted_[i]);
    unstarted_.swap(waiting);
}

void Scene::RunUpdates() {
    // Started components in start order; those without an Update of their own leave the list
    // the first time, so a scene of thousands of squares costs only its few live controllers.
    const std::size_t count = updating_.size();
    bool dropped = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = updating_[i];
        if (!component || !component->enabled) continue;
        SceneObject& object = component->gameObject();
        if (object.destroyed_ || !object.activeInHierarchy()) continue;
        component->Update();
        if (component->baseUpdateRan_) {
            updating_[i] = nullptr;
            dropped = true;
        }
    }
    if (dropped) std::erase(updating_, nullptr);
}

void Scene::RunDueCalls() {
    // Kept from frame to frame: most frames run a call or two, and none should allocate for it.
    std::vector<PendingCall>& due = dueCalls_;
    due.clear();
    std::size_t kept = 0;
    for (const PendingCall& call : calls_) {
        if (call.scheduledFrame < clock_.frameCount && call.due <= clock_.time + kDueTolerance)
            due.push_back(call);
        else
            calls_[kept++] = call;
    }
    calls_.resize(kept);
    std::sort(due.begin(), due.end(), [](const PendingCall& a, const PendingCall& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (std::size_t i = 0; i < due.size(); ++i) {
        Component* target = due[i].target;
        if (const Component::Invokable* invokable = target->FindInvokable(due[i].name))
            invokable->operation();
    }
}

void Scene::RunDueRoutines() {
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
        RunningRoutine& routine = routines_[i];
        if (!routine.handle) continue;
        SceneObject& owner = routine.owner->gameObject();
        if (owner.destroyed_ || !owner.activeInHierarchy()) {
            routine.handle.destroy();
            routine.handle = {};
            continue;
        }
        auto& promise = routine.handle.promise();
        if (promise.wakeFrame > clock_.frameCount || promise.wakeTime > clock_.time + kDueTolerance)
            continue;
        Routine::Handle handle = routine.handle;
        handle.resume();
        if (handle.done()) {
            // The vector may have grown during resume; find the entry again.
            for (auto& r : routines_)
                if (r.handle == handle) r.handle = {};
            handle.destroy();
        }
    }
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

void Scene::RunDestruction() {
    std::vector<SceneObject*> due;
    for (const PendingDestroy& pending : destroys_)
        if (pending.due <= clock_.time + kDueTolerance) due.push_back(pending.object);
    if (due.empty()) return;
    std::erase_if(destroys_, [&](const PendingDestroy& pending) {
        return pending.due <= clock_.time + kDueTolerance;
    });
    for (SceneObject* object : due) DestroyNow(object);
    EraseDestroyed();
}

void Scene::EraseDestroyed() {
    FlushForgotten();
    for (Transform* parent : losingChildren_) {
        std::erase_if(parent->children_,
                      [](const Transform* child) { return child->Object().destroyed_; });
        parent->losingChildren_ = false;
    }
    losingChildren_.clear();
    for (auto& [tag, objects] : tagged_)
        std::erase_if(objects, [](const SceneObject* object) { return object->destroyed_; });
    std::erase_if(objects_, [](const auto& object) { return object->destroyed_; });
}

void Scene::DestroyNow(SceneObject* object) {
    if (object->destroyed_) return;
    DestroyTree(*object);
    // The parent drops its destroyed children in one pass when they are freed: a grid's hundred
    // squares go one by one, and erasing each from the front of the list would shift the rest.
    if (Transform* parent = object->transform_.parent_) {
        if (!parent->losingChildren_) {
            parent->losingChildren_ = true;
            losingChildren_.push_back(parent);
        }
        object->transform_.parent_ = nullptr;
    }
}

void Scene::DestroyTree(SceneObject& object) {
    object.destroyed_ = true;
    // Copy: an OnDestroy may move children elsewhere; those listed now go all the same. They stay
    // in the list of a parent that goes with them.
    const Transform::ChildList children = object.transform_.Children();
    for (Transform* child : children)
        if (!child->Object().destroyed_) DestroyTree(child->Object());
    for (auto& component : object.components_) {
        component->OnDestroy();
        ForgetComponent(component.get());
    }
    // Only an object once handed to Destroy can have entries left; a grid's thousands of others
    // skip the scan.
    if (object.destroyScheduled_)
        std::erase_if(destroys_, [&](const PendingDestroy& d) { return d.object == &object; });
}

void Scene::OnComponentAdded(Component* component, int type) {
    unstarted_.push_back(component);
    const auto index = static_cast<std::size_t>(type);
    if (index >= byType_.size()) byType_.resize(index + 1);
    byType_[index].push_back(component);
    // Both are final: the exact type tells, without a cast per component.
    if (type == ComponentType<BoxCollider>())
        colliders_.push_back(static_cast<BoxCollider*>(component));
    if (type == ComponentType<Rigidbody>()) bodies_.push_back(static_cast<Rigidbody*>(component));
}

void Scene::ForgetComponent(Component* component) {
    component->forgotten_ = true;
    forgotten_.push_back(component);
    pointer_->Forget(component);
    physics_->Forget(component);
}

void Scene::FlushForgotten() {
    if (forgotten_.empty()) return;
    // One pass per list for the whole batch: a new game destroys hundreds of squares at once.
    auto gone = [](const auto* c) { return static_cast<const Component*>(c)->forgotten_; };
    std::erase_if(calls_, [&](const PendingCall& call) { return gone(call.target); });
    for (auto& routine : routines_)
        if (routine.handle && gone(routine.owner)) {
            routine.handle.destroy();
            routine.handle = {};
        }
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
    std::erase_if(colliders_, gone);
    std::erase_if(bodies_, gone);
    for (auto& components : byType_) std::erase_if(components, gone);
    std::erase_if(unstarted_, [&](Component* c) { return c && gone(c); });
    std::erase_if(activated_, [](SceneObject* o) { return o->destroyed_; });
    std::erase_if(updating_, [&](Component* c) { return gone(c); });
    forgotten_.clear();
}

}  // namespace salvo
