// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/net/EnetNetworkService.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

namespace salvo {

namespace {

// Drives a NetClient from the scene's event pump and translates between its messages and the game.
// Each Pump polls the client, passes the events through Dispatch and OnServerMessage to become
// callbacks or object changes, and then sends the state of owned objects while in a room. Requests
// such as JoinRoom only send a message and log a failed send; the outcome arrives later through
// the pump. Both directions share objects_, keyed by network id: Build adds entries, and the
// removal helpers or a view's destroyed callback take them out.
constexpr double kMinimumSendIntervalSeconds =
    std::chrono::duration<double>(net::kMinimumStateInterval).count();
// An unchanged object is still sent again once this much time has passed since its last send.
constexpr double kKeepAliveSeconds = std::chrono::duration<double>(net::kStateKeepAlive).count();

// The steady clock ignores changes to the system time, so the send intervals cannot jump. Only
// differences between two readings mean anything.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The wire carries a rotation as x, y, z, w; ApplyWire must read it in the same order.
net::Transform ToWire(const Transform& transform) {
    const glm::vec3 p = transform.GetPosition();
    const glm::quat r = transform.GetRotation();
    return net::Transform{{p.x, p.y, p.z}, {r.x, r.y, r.z, r.w}};
}

// The glm constructor takes w first, unlike the wire. No rotation is 0, 0, 0, 1 on the wire and
// becomes quat(1, 0, 0, 0) here.
void ApplyWire(Transform& transform, const net::Transform& wire) {
    transform.SetPosition(glm::vec3(wire.position.x, wire.position.y, wire.position.z));
    transform.SetRotation(
        glm::quat(wire.rotation.w, wire.rotation.x, wire.rotation.y, wire.rotation.z));
}

// A room member as the game's callbacks see it: the name as players read it.
NetPlayer PlayerOf(const net::Member& member) {
    return NetPlayer{member.actor, net::ShownNickname(member), member.verified};
}

// A wire cause without a case of its own ends as ProtocolError, so a newly added one is reported
// that way until it gets a case.
DisconnectCause FromWire(net::DisconnectCause cause) {
    switch (cause) {
        case net::DisconnectCause::Timeout:
            // A connect attempt that times out before the welcome is a time-out too.
            return DisconnectCause::ClientTimeout;
        case net::DisconnectCause::ClientRequest:
            return DisconnectCause::ClientRequest;
        case net::DisconnectCause::ServerShutdown:
            return DisconnectCause::ServerShutdown;
        case net::DisconnectCause::UntrustedServer:
            return DisconnectCause::UntrustedServer;
        case net::DisconnectCause::TooManyFromAddress:
            return DisconnectCause::TooManyFromAddress;
        case net::DisconnectCause::RateLimited:
            return DisconnectCause::RateLimited;
        case net::DisconnectCause::TooSlow:
            return DisconnectCause::TooSlow;
        case net::DisconnectCause::Idle:
            return DisconnectCause::Idle;
        default:
            return DisconnectCause::ProtocolError;
    }
}

}  // namespace

EnetNetworkService::EnetNetworkService(Scene& scene, EnetNetworkSettings settings)
    : scene_(scene),
      settings_(std::move(settings)),
      client_(std::make_unique<net::NetClient>()),
      subscription_(scene_.Subscribe()) {
    // The hook captures this, so it is tied to the subscription, which the destructor cancels.
    scene_.AddPumpHook(subscription_, [this] { Pump(); });
}

EnetNetworkService::~EnetNetworkService() {
    subscription_.Cancel();
    // The scene may outlive the service: its objects must not call back into it.
    for (auto& [id, networked] : objects_) networked.view->destroyed = nullptr;
}

void EnetNetworkService::ConnectUsingSettings() {
    // A call during a running or pending connection changes nothing. The resets below therefore
    // happen only for a new attempt, and keep one server's room list and paging from carrying over
    // to the next.
    if (client_->GetState() != net::NetClient::State::Disconnected) return;
    lastDisconnect_ = {};
    serverSendsDetails_ = false;
    listedRooms_.clear();
    net::ConnectSettings connect;
    connect.host = settings_.host;
    connect.port = settings_.port;
    // Version and nickname are copied here, so a later SetNickName takes effect with the next
    // connection.
    connect.gameVersion = gameVersion_;
    connect.nickname = nickName_;
    connect.userName = settings_.userName;
    connect.credentials = settings_.credentials;
    connect.timeoutMinimumMs = settings_.timeoutMinimumMs;
    connect.timeoutMaximumMs = settings_.timeoutMaximumMs;
    // For recording a match's traffic (tools/record-match); not a player's setting.
    if (const char* trace = std::getenv("SALVO_TRAFFIC_TRACE"); trace != nullptr)
        connect.trafficTrace = trace;
    std::string error;
    if (client_->Connect(connect, error)) return;
    Log("EnetNetworkService::ConnectUsingSettings: " + error);
    // Posted to the scene, so targets are not called from inside ConnectUsingSettings, while the
    // caller may still be setting itself up. The subscription ties the notification to this
    // service's life.
    scene_.Post(subscription_, [this] {
        Notify([](NetworkCallbacks& t) { t.OnDisconnected(DisconnectCause::ServerUnreachable); });
    });
}

// True means the pin store reported no error. Without a store there is nothing to forget, and the
// answer is false.
bool EnetNetworkService::ForgetServer(const std::string& address) {
    const auto& pins = settings_.credentials.knownServers;
    if (!pins) return false;
    const std::string error = pins->Forget(address);
    if (!error.empty()) {
        Log("EnetNetworkService::ForgetServer: " + error);
        return false;
    }
    Log("EnetNetworkService: forgot the key pinned for " + address);
    return true;
}

std::vector<NetPlayer> EnetNetworkService::OtherPlayers() const {
    std::vector<NetPlayer> others;
    for (const auto& [actor, member] : client_->Members())
        if (actor != client_->LocalActor()) others.push_back(PlayerOf(member));
    return others;
}

bool EnetNetworkService::IsVerified() const { return client_->IsVerified(); }

void EnetNetworkService::RequestRoomListPage(int page) {
    // The first RoomListDetails of a connection sets this flag, and the next connect clears it.
    if (!serverSendsDetails_) return;
    std::string error;
    // A negative page becomes 0; there is no upper limit on this side.
    if (!client_->Send(net::RoomListPage{std::max(0, page)}, &error))
        Log("EnetNetworkService::RequestRoomListPage: " + error);
}

void EnetNetworkService::SendQuickChat(int phrase) {
    std::string error;
    // The range is checked before the cast to eight bits, which would turn 256 into phrase 0.
    if (phrase < 0 || phrase >= net::kQuickChatLines) return;
    if (!client_->Send(net::QuickChat{static_cast<std::uint8_t>(phrase)}, &error))
        Log("EnetNetworkService::SendQuickChat: " + error);
}

bool EnetNetworkService::IsConnected() const { return client_->IsConnected(); }

bool EnetNetworkService::InRoom() const { return client_->InRoom(); }

bool EnetNetworkService::IsMasterClient() const { return client_->IsMasterClient(); }

void EnetNetworkService::JoinLobby() {
    std::string error;
    if (!client_->Send(net::JoinLobby{}, &error)) Log("EnetNetworkService::JoinLobby: " + error);
}

void EnetNetworkService::CreateRoom(const std::string& name, const RoomOptions& options) {
    std::string error;
    net::CreateRoom create{name, options.isVisible, options.isOpen, options.maxPlayers};
    if (!client_->Send(create, &error)) Log("EnetNetworkService::CreateRoom: " + error);
}

void EnetNetworkService::JoinRoom(const std::string& name) {
    std::string error;
    if (!client_->Send(net::JoinRoom{name}, &error)) Log("EnetNetworkService::JoinRoom: " + error);
}

void EnetNetworkService::WatchRoom(const std::string& name) {
    std::string error;
    if (!client_->Send(net::WatchRoom{name}, &error))
        Log("EnetNetworkService::WatchRoom: " + error);
}

bool EnetNetworkService::Watching() const { return client_->Watching(); }

void EnetNetworkService::LeaveRoom() {
    std::string error;
    if (!client_->Send(net::LeaveRoom{}, &error)) Log("EnetNetworkService::LeaveRoom: " + error);
}

void EnetNetworkService::Disconnect() { client_->Disconnect(); }

// Tells the room about the object first and then builds the local copy at once, without waiting
// for an answer. Each check that can fail cheaply comes before the send, and a failed send leaves
// no local object behind. Returns null on failure; otherwise the object belongs to the scene.
SceneObject* EnetNetworkService::Instantiate(const std::string& templateName,
                                             const glm::vec3& position, const glm::quat& rotation) {
    if (!client_->InRoom()) {
        Log("EnetNetworkService::Instantiate: not in a room");
        return nullptr;
    }
    // Build looks the template up too, but by then the room would already have been told of an
    // object that cannot be made here.
    if (!scene_.FindTemplate(templateName)) {
        Log("EnetNetworkService::Instantiate: no template named " + templateName);
        return nullptr;
    }
    const std::uint32_t viewId = client_->AllocateObjectId();
    // Zero is the client's sign that no id could be allocated.
    if (viewId == 0) {
        Log("EnetNetworkService::Instantiate: no object id left in this room");
        return nullptr;
    }
    const net::Transform wire{{position.x, position.y, position.z},
                              {rotation.x, rotation.y, rotation.z, rotation.w}};
    const net::Instantiate message{viewId, client_->LocalActor(), templateName, wire};
    std::string error;
    if (!client_->Send(message, &error)) {
        Log("EnetNetworkService::Instantiate: " + error);
        return nullptr;
    }
    return Build(templateName, NetworkIdentity{viewId, client_->LocalActor(), true, templateName},
                 wire);
}

// Adding a target twice has no effect, so it is not told twice. The pointer is not owned: a target
// must be removed before it is destroyed.
void EnetNetworkService::AddCallbackTarget(NetworkCallbacks* target) {
    if (std::find(targets_.begin(), targets_.end(), target) == targets_.end())
        targets_.push_back(target);
}

void EnetNetworkService::RemoveCallbackTarget(NetworkCallbacks* target) {
    targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

template <typename Handler>
void EnetNetworkService::Notify(Handler&& handler) {
    // A handler may add or remove targets; each one still registered is told once.
    const std::vector<NetworkCallbacks*> targets = targets_;
    // The loop runs over a copy because a handler may change targets_. With A and B registered, B
    // is skipped if A's handler removes it, and a target C added by A first hears the next
    // notification.
    for (NetworkCallbacks* target : targets)
        if (std::find(targets_.begin(), targets_.end(), target) != targets_.end()) handler(*target);
}

// Incoming events are handled before anything is sent, and InRoom is asked only afterwards, so no
// state goes out for a room that these events have ended.
void EnetNetworkService::Pump() {
    std::vector<net::NetEvent> events = client_->Poll();
    for (net::NetEvent& event : events) {
        Dispatch(event);
    }
    if (client_->InRoom()) SendOwnedState();
}

// An event type without a branch here is dropped silently. A rejected message is only logged and
// leaves the connection alone.
void EnetNetworkService::Dispatch(net::NetEvent& event) {
    if (std::holds_alternative<net::ConnectedEvent>(event)) {
        Notify([](NetworkCallbacks& t) { t.OnConnectedToMaster(); });
    } else if (auto* disconnected = std::get_if<net::DisconnectedEvent>(&event)) {
        OnDisconnected(*disconnected);
    } else if (auto* rejected = std::get_if<net::MessageRejectedEvent>(&event)) {
        Log("EnetNetworkService::Pump: dropped a server message: " + rejected->error);
    } else if (auto* redirected = std::get_if<net::RedirectedEvent>(&event)) {
        Log("The server sent us on to " + redirected->to + " for the room");
    } else if (auto* message = std::get_if<net::ServerMessage>(&event)) {
        OnServerMessage(*message);
    }
}

// Messages that change the set of objects go to helpers, and the rest become callbacks directly.
// The lambdas capture by reference, which works because Notify calls them before it returns.
void EnetNetworkService::OnServerMessage(net::ServerMessage& message) {
    if (std::holds_alternative<net::LobbyJoined>(message)) {
        Notify([](NetworkCallbacks& t) { t.OnJoinedLobby(); });
    } else if (auto* list = std::get_if<net::RoomList>(&message)) {
        listedRooms_.clear();
        // Owners start as unverified; only a RoomListDetails can mark them otherwise.
        for (const net::RoomInfo& room : list->rooms)
            listedRooms_.push_back(RoomInfo{room.name, room.playerCount, room.maxPlayers, false});
        // A server that pages its lobby sends each list's details right behind it: the list is
        // shown once, with them.
        if (!serverSendsDetails_) {
            roomListPages_ = {};
            Notify([&](NetworkCallbacks& t) { t.OnRoomListUpdate(listedRooms_); });
        }
    } else if (auto* details = std::get_if<net::RoomListDetails>(&message)) {
        // From here on the RoomList branch leaves publishing to this one, and RequestRoomListPage
        // starts to send.
        serverSendsDetails_ = true;
        roomListPages_ = RoomListPages{details->page, details->pageCount};
        // Bit i belongs to the i-th room of the list received before. A mask of 5, binary 101,
        // marks rooms 0 and 2. Rooms beyond the first 32 have no bit and stay unverified.
        for (std::size_t i = 0; i < listedRooms_.size() && i < 32; ++i)
            listedRooms_[i].ownerVerified = (details->ownerVerified >> i) & 1u;
        Notify([&](NetworkCallbacks& t) { t.OnRoomListUpdate(listedRooms_); });
    } else if (auto* joined = std::get_if<net::RoomJoined>(&message)) {
        OnRoomJoined(*joined);
    } else if (auto* createFailed = std::get_if<net::CreateRoomFailed>(&message)) {
        Notify([&](NetworkCallbacks& t) {
            t.OnCreateRoomFailed(createFailed->code, createFailed->message);
        });
    } else if (auto* joinFailed = std::get_if<net::JoinRoomFailed>(&message)) {
        Notify([&](NetworkCallbacks& t) {
            t.OnJoinRoomFailed(joinFailed->code, joinFailed->message);
        });
    } else if (std::holds_alternative<net::RoomLeft>(message)) {
        // Leaving only clears the objects; no callback is raised for it.
        RemoveAllObjects();
    } else if (auto* entered = std::get_if<net::PlayerEntered>(&message)) {
        const NetPlayer player = PlayerOf(entered->player);
        Notify([&](NetworkCallbacks& t) { t.OnPlayerEnteredRoom(player); });
    } else if (auto* left = std::get_if<net::PlayerLeft>(&message)) {
        OnPlayerLeft(*left);
    } else if (auto* master = std::get_if<net::MasterClientChanged>(&message)) {
        const auto& members = client_->Members();
        const auto it = members.find(master->masterActor);
        // The switch is reported even when the new master is not among the members, with its actor
        // number and a blank name.
        const NetPlayer player =
            it != members.end() ? PlayerOf(it->second) : NetPlayer{master->masterActor, "", false};
        Notify([&](NetworkCallbacks& t) { t.OnMasterClientSwitched(player); });
    } else if (auto* chat = std::get_if<net::QuickChatFrom>(&message)) {
        const auto& members = client_->Members();
        const auto it = members.find(chat->actor);
        // A phrase from an actor who is not a member is dropped, since there is no name to show
        // with it.
        if (it == members.end()) return;
        const NetPlayer from = PlayerOf(it->second);
        Notify([&](NetworkCallbacks& t) { t.OnQuickChat(from, chat->phrase); });
    } else if (auto* watch = std::get_if<net::WatchJoined>(&message)) {
        std::vector<NetPlayer> players;
        for (const net::Member& member : watch->players) players.push_back(PlayerOf(member));
        // Every target hears that watching has started before any of them gets the number of
        // watchers.
        Notify([&](NetworkCallbacks& t) { t.OnWatchStarted(watch->roomName, players); });
        Notify([&](NetworkCallbacks& t) { t.OnWatchersChanged(watch->watchers); });
    } else if (auto* shot = std::get_if<net::MatchShot>(&message)) {
        const WatchedShot watched{shot->actor, shot->col, shot->row, shot->hit, shot->sunk};
        Notify([&](NetworkCallbacks& t) { t.OnWatchedShot(watched); });
    } else if (auto* over = std::get_if<net::MatchOver>(&message)) {
        std::vector<RevealedFleet> fleets;
        for (const net::FleetReveal& fleet : over->fleets)
            fleets.push_back({fleet.actor, fleet.placement});
        Notify([&](NetworkCallbacks& t) { t.OnWatchedMatchOver(over->winnerActor, fleets); });
    } else if (auto* watchers = std::get_if<net::Watchers>(&message)) {
        Notify([&](NetworkCallbacks& t) { t.OnWatchersChanged(watchers->count); });
    } else if (auto* instantiate = std::get_if<net::Instantiate>(&message)) {
        OnRemoteInstantiate(*instantiate);
    } else if (auto* destroy = std::get_if<net::DestroyObject>(&message)) {
        RemoveObject(destroy->objectId);
    } else if (auto* state = std::get_if<net::ObjectState>(&message)) {
        OnObjectState(*state);
    }
}

void EnetNetworkService::OnRoomJoined(net::RoomJoined& joined) {
    // Objects of an earlier room are gone for good; this room's objects come with the join.
    RemoveAllObjects();
    if (joined.created) Notify([](NetworkCallbacks& t) { t.OnCreatedRoom(); });
    // The room's objects are built between the two callbacks: OnCreatedRoom runs before they
    // exist, while an OnJoinedRoom handler can already find them.
    for (const net::Instantiate& object : joined.objects) OnRemoteInstantiate(object);
    Notify([](NetworkCallbacks& t) { t.OnJoinedRoom(); });
}

// The player's objects are dropped from objects_ before the callback. The name comes from the
// message itself, so the player need not be in the member list any more.
void EnetNetworkService::OnPlayerLeft(const net::PlayerLeft& left) {
    RemoveObjectsOf(left.player.actor);
    const NetPlayer player = PlayerOf(left.player);
    Notify([&](NetworkCallbacks& t) { t.OnPlayerLeftRoom(player); });
}

void EnetNetworkService::OnRemoteInstantiate(const net::Instantiate& message) {
    // Objects of the local player were already built by Instantiate, and a known id is skipped, so
    // a repeated message does not make a second copy.
    if (message.owner == client_->LocalActor() || objects_.count(message.objectId) != 0) return;
    Build(message.templateName,
          NetworkIdentity{message.objectId, message.owner, false, message.templateName},
          message.transform);
}

// Applies a peer's state to the local copy. State for an unknown id, such as an object whose
// template is missing here, is ignored, and so is state for an owned object, where the local side
// decides.
void EnetNetworkService::OnObjectState(const net::ObjectState& state) {
    const auto it = objects_.find(state.objectId);
    if (it == objects_.end() || it->second.view->isMine) return;
    NetworkView& view = *it->second.view;
    NetworkStream stream(false, state.values);
    const MessageInfo info{scene_.Clock().time, view.ownerActor};
    try {
        // The values carry no names, so the observers must read them in the order in which the
        // owner's observers wrote them.
        for (NetworkObservable* observed : view.observed) observed->SerializeState(stream, info);
    } catch (const StreamTypeError& error) {
        Log("EnetNetworkService: state of object " + std::to_string(state.objectId) +
            " stopped at a value of the wrong type: " + error.what());
    }
    // The transform is applied only if the owner sent one and the local view syncs it.
    if (state.transform && view.syncTransform)
        ApplyWire(it->second.object->transform(), *state.transform);
    // A second loop, so each observer is told only after the values and the transform are in
    // place.
    for (NetworkObservable* observed : view.observed) observed->OnStateApplied();
}

void EnetNetworkService::OnDisconnected(const net::DisconnectedEvent& event) {
    const DisconnectCause cause = FromWire(event.cause);
    if (!event.message.empty()) Log("EnetNetworkService: disconnected: " + event.message);
    // The report is stored and the objects are removed before the callback, so a handler can
    // already ask LastDisconnect for the reason.
    lastDisconnect_ = DisconnectReport{event.message, std::nullopt};
    if (const auto& changed = event.changedIdentity) {
        lastDisconnect_.identityChange = ServerIdentityChange{
            changed->address, store::Fingerprint(changed->shownKey),
            store::Fingerprint(changed->pinnedKey), changed->file, changed->line};
    }
    RemoveAllObjects();
    Notify([&](NetworkCallbacks& t) { t.OnDisconnected(cause); });
}

// Creates the scene object for a network id, fills in its view and registers it in objects_; both
// Instantiate and OnRemoteInstantiate end here. Returns null when the template is unknown, and
// then nothing is registered.
SceneObject* EnetNetworkService::Build(const std::string& templateName,
                                       const NetworkIdentity& identity,
                                       const net::Transform& transform) {
    const Template* prefab = scene_.FindTemplate(templateName);
    if (!prefab) {
        Log("EnetNetworkService: no template named " + templateName + "; object " +
            std::to_string(identity.viewId) + " is not created");
        return nullptr;
    }
    // The scope lives until Build returns and so spans the scene's Instantiate call, which runs
    // before the view's own fields are set.
    NetworkInstantiationScope scope(identity);
    SceneObject& object = scene_.Instantiate(prefab);
    ApplyWire(object.transform(), transform);
    NetworkView* view = object.GetComponent<NetworkView>();
    // A template without a NetworkView gets one, so each entry of objects_ has a view.
    if (!view) view = &object.AddComponent<NetworkView>();
    view->viewId = identity.viewId;
    view->ownerActor = identity.ownerActor;
    view->isMine = identity.isMine;
    view->templateName = templateName;
    // A template that lists its observers keeps that list. Otherwise the whole hierarchy is
    // searched with a stack: a root with children A and B is visited as root, B, A. Owner and copy
    // walk the same template the same way, which the order of the state values depends on.
    if (view->observed.empty()) {
        std::vector<SceneObject*> pending{&object};
        while (!pending.empty()) {
            SceneObject* next = pending.back();
            pending.pop_back();
            for (const auto& component : next->Components())
                if (auto* observable = dynamic_cast<NetworkObservable*>(component.get()))
                    view->observed.push_back(observable);
            for (Transform* child : next->transform().Children())
                pending.push_back(&child->Object());
        }
    }
    const std::uint32_t viewId = identity.viewId;
    // Runs when the view is destroyed other than through RemoveObject. The scene and the
    // subscription id are captured separately, so the first check can tell whether the service is
    // still there without touching this.
    view->destroyed = [this, &scene = scene_, subscription = subscription_.Id(),
                       viewId](NetworkView& destroyedView) {
        if (!scene.Live(subscription)) return;
        const auto it = objects_.find(viewId);
        // The entry must still belong to this very view; a late call must not erase an object
        // registered under the same id since.
        if (it == objects_.end() || it->second.view != &destroyedView) return;
        objects_.erase(it);
        // The owner's object removed by the game leaves the room for everyone.
        if (destroyedView.isMine && client_->InRoom()) {
            std::string error;
            if (!client_->Send(net::DestroyObject{viewId}, &error))
                Log("EnetNetworkService: " + error);
        }
    };
    // Registered last, once the view is complete, because SendOwnedState and OnObjectState use the
    // view of an entry without a null check.
    Networked& networked = objects_[viewId];
    networked.object = &object;
    networked.view = view;
    return &object;
}

// Sends each owned object on its own schedule: no more often than the minimum interval, at once
// after that if something changed, and otherwise only when the keep-alive is due.
void EnetNetworkService::SendOwnedState() {
    const double now = Now();
    for (auto& [viewId, networked] : objects_) {
        NetworkView& view = *networked.view;
        if (!view.isMine) continue;
        // Tested before serialising, so an object that is not due costs next to nothing.
        if (now - networked.lastSendTime < kMinimumSendIntervalSeconds) continue;
        NetworkStream stream(true);
        const MessageInfo info{scene_.Clock().time, view.ownerActor};
        // The observers write their values on each due pass, even if nothing is sent in the end,
        // because the comparison below needs the current values.
        for (NetworkObservable* observed : view.observed) observed->SerializeState(stream, info);
        net::ObjectState state;
        state.objectId = viewId;
        state.values = stream.TakeValues();
        if (view.syncTransform) state.transform = ToWire(networked.object->transform());
        const bool changed =
            state.values != networked.lastValues || state.transform != networked.lastTransform;
        // Skipping leaves lastSendTime as it was. A quiet object is therefore compared again at
        // each pump, and a change after a pause goes out with the next one.
        if (!changed && now - networked.lastSendTime < kKeepAliveSeconds) continue;
        std::string error;
        if (!client_->Send(state, &error)) {
            Log("EnetNetworkService: state of object " + std::to_string(viewId) + ": " + error);
        }
        // Moved only after Send, which still needed the values. They are what the next pass
        // compares against.
        networked.lastValues = std::move(state.values);
        networked.lastTransform = state.transform;
        networked.lastSendTime = now;
    }
}

// Removes an object without telling the server. The callback is cleared before Destroy; otherwise
// it could erase the entry that the iterator still points to, and would send a DestroyObject for
// an owned object.
void EnetNetworkService::RemoveObject(std::uint32_t viewId) {
    const auto it = objects_.find(viewId);
    if (it == objects_.end()) return;
    it->second.view->destroyed = nullptr;
    scene_.Destroy(it->second.object);
    objects_.erase(it);
}

void EnetNetworkService::RemoveObjectsOf(std::int32_t actor) {
    // The ids are collected first, because RemoveObject erases from objects_ and would invalidate
    // the iterator of a loop running over it.
    std::vector<std::uint32_t> owned;
    for (const auto& [viewId, networked] : objects_)
        if (networked.view->ownerActor == actor) owned.push_back(viewId);
    for (std::uint32_t viewId : owned) RemoveObject(viewId);
}

// Drops owned and remote objects alike when a room or the connection ends. No DestroyObject goes
// out, since RemoveObject clears the callback that would send it. As in RemoveObjectsOf, the ids
// are copied before anything is erased.
void EnetNetworkService::RemoveAllObjects() {
    std::vector<std::uint32_t> all;
    for (const auto& [viewId, networked] : objects_) all.push_back(viewId);
    for (std::uint32_t viewId : all) RemoveObject(viewId);
}

}  // namespace salvo
