// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkStream.h"
#include "platform/net/NetworkView.h"

namespace salvo::testing {

// An in-process networking service: records what the game asks of it, lets a test raise any
// event, and, linked to a peer, relays networked objects and their state to the peer's scene.
class FakeNetworkService : public NetworkService {
public:
    // One CreateRoom call as the game made it, kept for the test to compare.
    struct CreatedRoom {
        std::string name;
        RoomOptions options;
    };

    // Two linked services need different actor numbers, because view ids are derived from them.
    explicit FakeNetworkService(Scene& scene, int actor = 1) : scene_(scene), actor_(actor) {}
    ~FakeNetworkService() override {
        // The callbacks capture this service, and the scene may destroy its objects later, so they
        // are cut here.
        for (auto& [id, view] : views_) view->destroyed = nullptr;
    }

    // The test sets these flags itself. Connecting, creating or joining is only recorded and
    // raises no event, so a test sets the flag and then calls Fire.
    bool connected = false;
    bool inRoom = false;
    bool master = false;
    bool autoSync = false;
    bool verified = true;
    std::string gameVersion;
    std::string nickName;
    int connectCalls = 0;
    int lobbyJoins = 0;
    int disconnectCalls = 0;
    std::vector<CreatedRoom> createdRooms;
    std::vector<std::string> joinedRooms;
    // Not owned, and the link works one way: for traffic in both directions each service must
    // point to the other.
    FakeNetworkService* peer = nullptr;

    void SetGameVersion(const std::string& version) override { gameVersion = version; }
    void ConnectUsingSettings() override { ++connectCalls; }
    bool IsConnected() const override { return connected; }
    void JoinLobby() override { ++lobbyJoins; }
    void CreateRoom(const std::string& name, const RoomOptions& options) override {
        createdRooms.push_back({name, options});
    }
    void JoinRoom(const std::string& name) override { joinedRooms.push_back(name); }
    // Only the flag changes. The networked objects stay until the test calls RemoveAllObjects.
    void LeaveRoom() override { inRoom = false; }
    void Disconnect() override { ++disconnectCalls; }
    bool InRoom() const override { return inRoom; }
    bool IsMasterClient() const override { return master; }
    bool IsVerified() const override { return verified; }
    std::string NickName() const override { return nickName; }
    void SetNickName(const std::string& name) override { nickName = name; }
    void SetAutomaticallySyncScene(bool enabled) override { autoSync = enabled; }

    SceneObject* Instantiate(const std::string& templateName, const glm::vec3& position,
                             const glm::quat& rotation) override {
        // Outside a room nothing is built and no id is used up.
        if (!inRoom) return nullptr;
        // Actor 1 gets 1001, 1002 and so on, actor 2 starts at 2001, so ids stay distinct for up
        // to 999 objects per actor.
        const uint32_t viewId = static_cast<uint32_t>(actor_ * 1000 + ++nextIndex_);
        SceneObject* object = Build(templateName, {viewId, actor_, true, templateName});
        // The peer's copy is built at once under the same id but not as its own, which lets Relay
        // find it later.
        if (object && peer) peer->Build(templateName, {viewId, actor_, false, templateName});
        return object;
    }

    void AddCallbackTarget(NetworkCallbacks* target) override { targets.push_back(target); }
    void RemoveCallbackTarget(NetworkCallbacks* target) override {
        targets.erase(std::remove(targets.begin(), targets.end(), target), targets.end());
    }

    // Raises an event on every registered target.
    void Fire(const std::function<void(NetworkCallbacks&)>& event) {
        // Iterating over a copy lets a callback add or remove targets. One removed during the
        // round still receives this event, so it must still exist.
        const std::vector<NetworkCallbacks*> copy = targets;
        for (NetworkCallbacks* target : copy) event(*target);
    }

    // One serialisation tick: the owned objects' state and position reach the peer's copies.
    void Relay() {
        if (!peer) return;
        for (auto& [id, view] : views_) {
            // Copies are skipped, otherwise a peer would send the owner's state back to it.
            if (!view->isMine) continue;
            NetworkStream stream(true);
            for (NetworkObservable* observed : view->observed) observed->SerializeState(stream, {});
            peer->Receive(id, stream.Values(), view->gameObject().transform().GetPosition());
        }
    }

    void Receive(uint32_t viewId, const std::vector<StreamValue>& values,
                 const glm::vec3& position) {
        const auto it = views_.find(viewId);
        // An object already removed here, or never built, is ignored.
        if (it == views_.end()) return;
        NetworkStream stream(false, values);
        // A wrong type ends the reading: values already read stay, the rest and any later
        // observers are skipped, and the position is still applied.
        try {
            for (NetworkObservable* observed : it->second->observed)
                observed->SerializeState(stream, {});
        } catch (const StreamTypeError&) {
        }
        it->second->gameObject().transform().SetPosition(position);
    }

    // What the real service does when the local player leaves a room or disconnects.
    void RemoveAllObjects() {
        for (auto& [id, view] : views_) {
            // The callback would erase from views_, which this loop is walking, so it is cleared
            // before the object is destroyed.
            view->destroyed = nullptr;
            scene_.Destroy(&view->gameObject());
        }
        views_.clear();
    }

    // The peer's objects go when the peer leaves.
    void RemoveObjectsOf(int actor) {
        for (auto it = views_.begin(); it != views_.end();) {
            if (it->second->ownerActor == actor) {
                it->second->destroyed = nullptr;
                scene_.Destroy(&it->second->gameObject());
                // erase returns the next entry, so only the other branch advances the iterator.
                it = views_.erase(it);
            } else {
                ++it;
            }
        }
    }

    [[nodiscard]] int Actor() const { return actor_; }
    [[nodiscard]] std::size_t ObjectCount() const { return views_.size(); }

    // Borrowed pointers, called in the order they were registered; a target must be removed before
    // it is destroyed.
    std::vector<NetworkCallbacks*> targets;

private:
    SceneObject* Build(const std::string& templateName, const NetworkIdentity& identity) {
        const Template* prefab = scene_.FindTemplate(templateName);
        if (!prefab) return nullptr;
        // The scope has to live through Instantiate and the fallback AddComponent, so that the
        // view is created while this identity is in force.
        NetworkInstantiationScope scope(identity);
        SceneObject& object = scene_.Instantiate(prefab);
        auto* view = object.GetComponent<NetworkView>();
        if (!view) view = &object.AddComponent<NetworkView>();
        // A list the template filled itself is kept. Otherwise observers are taken in component
        // order, which is the same on both sides, so values are read in the order they were
        // written.
        if (view->observed.empty())
            for (const auto& component : object.Components())
                if (auto* observable = dynamic_cast<NetworkObservable*>(component.get()))
                    view->observed.push_back(observable);
        // Keeps views_ free of dangling pointers when the game destroys an object itself. The id
        // is copied because the identity reference ends with this call.
        view->destroyed = [this, id = identity.viewId](NetworkView&) { views_.erase(id); };
        views_[identity.viewId] = view;
        return &object;
    }

    Scene& scene_;
    int actor_;
    int nextIndex_ = 0;
    std::map<uint32_t, NetworkView*> views_;
};

}  // namespace salvo::testing
