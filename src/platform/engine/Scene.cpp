#include "platform/engine/Scene.h"

#include <algorithm>
#include <limits>

#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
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

Scene::Scene() : pointer_(std::make_unique<PointerSystem>(*this)),
                 physics_(std::make_unique<Physics>(*this)) {}

Scene::~Scene() {
    for (auto& routine : routines_)
        if (routine.handle) routine.handle.destroy();
    routines_.clear();
    calls_.clear();
    // Children before parents, so no transform outlives the parent it points to.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        for (auto& component : (*it)->components_) component->OnDestroy();
    }
    for (auto& object : objects_) {
        object->transform_.parent_ = nullptr;
        object->transform_.children_.clear();
    }
    objects_.clear();
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name), nextObjectId_++));
    SceneObject& object = *objects_.back();
    if (parent) object.transform().SetParent(parent, false);
    return object;
}

void Scene::Destroy(SceneObject* object, double delaySeconds) {
    if (!object || object->IsDestroyed()) return;
    const double due = delaySeconds > 0.0 ? clock_.time + delaySeconds
                                          : -std::numeric_limits<double>::infinity();
    destroys_.push_back({object, due});
}

void Scene::DontDestroyOnLoad(SceneObject& object) { object.surviveLoads_ = true; }

void Scene::Load(std::function<void(Scene&)> builder) {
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
        if (!object->destroyed_ && !object->transform().Parent() &&
            !SurvivesLoads(*object, marked))
            roots.push_back(object.get());
    for (SceneObject* root : roots) DestroyNow(root);
    std::erase_if(objects_, [](const auto& object) { return object->destroyed_; });
    builder(*this);
}

SceneObject* Scene::FindWithTag(const std::string& tag) const {
    for (const auto& object : objects_)
        if (!object->destroyed_ && object->tag == tag && object->activeInHierarchy())
            return object.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::FindAllWithTag(const std::string& tag) const {
    std::vector<SceneObject*> found;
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
    clips_.push_back(std::make_unique<AudioClip>(AudioClip{std::move(name), std::move(file),
                                                           lengthSeconds}));
    return clips_.back().get();
}

void Scene::DefinePath(std::string name, std::vector<glm::vec3> points) {
    paths_[std::move(name)] = std::move(points);
}

const std::vector<glm::vec3>* Scene::FindPath(const std::string& name) const {
    auto it = paths_.find(name);
    return it == paths_.end() ? nullptr : &it->second;
}

void Scene::Post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

void Scene::AddPumpHook(std::function<void()> hook) { pumpHooks_.push_back(std::move(hook)); }

void Scene::ScheduleCall(Component& target, std::string name, double seconds) {
    calls_.push_back({&target, std::move(name), clock_.time + std::max(0.0, seconds),
                      clock_.frameCount, nextCallSequence_++});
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
    inFrame_ = true;
    ++clock_.frameCount;
    clock_.time += frameSeconds;
    clock_.deltaTime = static_cast<float>(frameSeconds);
    clock_.unscaledDeltaTime = static_cast<float>(frameSeconds);
    PumpEvents();
    RunStarts();
    RunUpdates();
    physics_->Step(static_cast<float>(frameSeconds));
    RunDueCalls();
    RunDueRoutines();
    RunDestruction();
    inFrame_ = false;
    ApplyLoad();
}

void Scene::PumpEvents() {
    for (std::size_t i = 0; i < pumpHooks_.size(); ++i) pumpHooks_[i]();
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(postMutex_);
        work.swap(posted_);
    }
    for (auto& item : work) item();
    pointer_->Process();
}

void Scene::RunStarts() {
    // Only components that have not started are looked at; the list keeps the order they came.
    const std::size_t count = unstarted_.size();
    std::vector<Component*> waiting;
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = unstarted_[i];
        if (!component) continue;  // destroyed meanwhile
        SceneObject& object = component->gameObject();
        if (object.destroyed_) continue;
        if (component->addedFrame_ >= clock_.frameCount || !object.activeInHierarchy()) {
            waiting.push_back(component);
            continue;
        }
        component->started_ = true;
        component->Start();
    }
    // Components added by the Starts above are behind `count`; they wait for the next frame.
    for (std::size_t i = count; i < unstarted_.size(); ++i)
        if (unstarted_[i]) waiting.push_back(unstarted_[i]);
    unstarted_.swap(waiting);
}

void Scene::RunUpdates() {
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SceneObject* object = objects_[i].get();
        if (object->destroyed_ || !object->activeInHierarchy()) continue;
        for (std::size_t c = 0; c < object->components_.size(); ++c) {
            Component* component = object->components_[c].get();
            if (!component->started_ || !component->enabled) continue;
            component->Update();
            if (object->destroyed_ || !object->activeInHierarchy()) break;
        }
    }
}

void Scene::RunDueCalls() {
    std::vector<PendingCall> due;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->scheduledFrame < clock_.frameCount && it->due <= clock_.time + kDueTolerance) {
            due.push_back(std::move(*it));
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const PendingCall& a, const PendingCall& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (std::size_t i = 0; i < due.size(); ++i) {
        Component* target = due[i].target;
        if (!target) continue;  // its component was destroyed by an earlier call
        auto it = target->invokables_.find(due[i].name);
        if (it == target->invokables_.end()) continue;
        // Later calls of this batch must learn about components destroyed meanwhile.
        dueBatch_ = &due;
        it->second();
        dueBatch_ = nullptr;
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
    std::erase_if(objects_, [](const auto& object) { return object->destroyed_; });
}

void Scene::DestroyNow(SceneObject* object) {
    if (object->destroyed_) return;
    object->destroyed_ = true;
    // Copy: children detach from this list as they go.
    const std::vector<Transform*> children = object->transform_.Children();
    for (Transform* child : children) DestroyNow(&child->Object());
    for (auto& component : object->components_) {
        component->OnDestroy();
        ForgetComponent(component.get());
    }
    object->transform_.DetachFromParent();
    std::erase_if(destroys_, [&](const PendingDestroy& d) { return d.object == object; });
}

void Scene::OnComponentAdded(Component* component) {
    unstarted_.push_back(component);
    if (auto* collider = dynamic_cast<BoxCollider*>(component)) colliders_.push_back(collider);
    if (auto* body = dynamic_cast<Rigidbody*>(component)) bodies_.push_back(body);
}

void Scene::ForgetComponent(Component* component) {
    std::replace(unstarted_.begin(), unstarted_.end(), component, static_cast<Component*>(nullptr));
    std::erase(colliders_, component);
    std::erase(bodies_, component);
    std::erase_if(calls_, [&](const PendingCall& call) { return call.target == component; });
    if (dueBatch_)
        for (auto& call : *dueBatch_)
            if (call.target == component) call.target = nullptr;
    for (auto& routine : routines_)
        if (routine.owner == component && routine.handle) {
            routine.handle.destroy();
            routine.handle = {};
        }
    pointer_->Forget(component);
    physics_->Forget(component);
}

}  // namespace salvo
