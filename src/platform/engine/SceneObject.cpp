// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/SceneObject.h"

#include <utility>

#include "platform/engine/Scene.h"

namespace salvo {

// Ties a scene node to its scene, which hears of tag changes, activation and attached components.
// Switching a node updates a cached activity flag down its subtree, the same tree that name lookup
// walks. The scene's pool must outlive the node, whose component list is allocated there.
SceneObject::SceneObject(Scene& scene, std::string objectName, unsigned long long id)
    : name(std::move(objectName)),
      scene_(&scene),
      pool_(&scene.Pool()),
      id_(id),
      transform_(*this, *pool_),
      components_(PoolAllocator<ComponentPtr>(*pool_)) {}

SceneObject::~SceneObject() = default;

ObjectTag& ObjectTag::operator=(std::string value) {
    if (value == value_) return *this;
    std::string previous = std::exchange(value_, std::move(value));
    owner_->scene().Retag(*owner_, previous);
    return *this;
}

void SceneObject::SetActive(bool active) {
    if (active && !activeSelf_) scene_->OnActivated(*this);
    if (active == activeSelf_) return;
    activeSelf_ = active;
    RefreshHierarchyActivity();
}

void SceneObject::RefreshHierarchyActivity() {
    const Transform* parent = transform_.Parent();
    const bool active = activeSelf_ && (parent == nullptr || parent->Object().activeInHierarchy_);
    // An unchanged result ends the walk: when a parent goes inactive, a child with activeSelf_
    // false was inactive already, and so was its subtree.
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    for (Transform* child : transform_.Children()) child->Object().RefreshHierarchyActivity();
}

SceneObject* SceneObject::FindChild(const std::string& childName) const {
    for (Transform* child : transform_.Children()) {
        if (child->Object().name == childName) return &child->Object();
        if (SceneObject* deeper = child->Object().FindChild(childName)) return deeper;
    }
    return nullptr;
}

void SceneObjectDelete::operator()(SceneObject* object) const noexcept {
    // Fetched first, because the object's scene pointer is gone once the destructor has run.
    ScenePool& pool = object->scene().Pool();
    object->~SceneObject();
    pool.Free(object, sizeof(SceneObject));
}

void SceneObject::Attach(ComponentPtr component, int type) {
    component->object_ = this;
    component->addedFrame_ = scene_->Clock().frameCount;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    scene_->OnComponentAdded(raw, type);
    // Awake may read the scene's single instances or random numbers, which are looked up through
    // the current scene.
    scene_->MakeCurrent();
    raw->Awake();
}

}  // namespace salvo
