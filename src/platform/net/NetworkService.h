#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

class SceneObject;

enum class DisconnectCause {
    None,
    ClientRequest,
    ClientTimeout,
    ServerTimeout,
    ServerShutdown,
    ServerUnreachable,
    ProtocolError,
};

[[nodiscard]] inline bool IsTimeout(DisconnectCause cause) {
    return cause == DisconnectCause::ClientTimeout || cause == DisconnectCause::ServerTimeout;
}

struct RoomOptions {
    bool isVisible = true;
    bool isOpen = true;
    int maxPlayers = 2;
};

struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
};

struct NetPlayer {
    int actorNumber = 0;
    std::string nickName;
};

// Events of the networking service; a component implements the ones it cares about and registers
// itself with NetworkService::AddCallbackTarget. All run on the main thread.
class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {}
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(int code, const std::string& message) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(int code, const std::string& message) {}
    virtual void OnPlayerEnteredRoom(const NetPlayer& player) {}
    virtual void OnPlayerLeftRoom(const NetPlayer& player) {}
    virtual void OnMasterClientSwitched(const NetPlayer& master) {}
    virtual void OnDisconnected(DisconnectCause cause) {}
};

// A value of a per-tick state stream. monostate is an absent string.
using StreamValue = std::variant<std::monostate, bool, std::string, int32_t>;

// Raised by a reader that meets a value of another type than it expects; the service's dispatch
// catches it, and the values read before it stay applied.
class StreamTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One tick of an object's state: written by the owner, read on the peers, in the same order.
class NetworkStream {
public:
    explicit NetworkStream(bool writing, std::vector<StreamValue> values = {})
        : writing_(writing), values_(std::move(values)) {}

    [[nodiscard]] bool IsWriting() const { return writing_; }
    [[nodiscard]] bool IsReading() const { return !writing_; }

    void SendNext(StreamValue value) { values_.push_back(std::move(value)); }
    [[nodiscard]] StreamValue ReceiveNext();

    bool ReceiveBool();
    std::string ReceiveString();
    int32_t ReceiveInt();

    [[nodiscard]] const std::vector<StreamValue>& Values() const { return values_; }

private:
    bool writing_;
    std::vector<StreamValue> values_;
    std::size_t next_ = 0;
};

struct MessageInfo {
    double sentTime = 0.0;
    int senderActor = 0;
};

// A component whose state streams every serialisation tick.
class NetworkObservable {
public:
    virtual ~NetworkObservable() = default;
    virtual void SerializeState(NetworkStream& stream, const MessageInfo& info) = 0;
    // A received tick has been applied whole, values and transform: several ticks may arrive
    // between two frames, and this sees each of them.
    virtual void OnStateApplied() {}
};

// Who a networked object belongs to.
struct NetworkIdentity {
    uint32_t viewId = 0;
    int ownerActor = 0;
    bool isMine = false;
    std::string templateName;
};

// Held by a service while it builds a networked object from its template, so that creation
// handlers running inside the build (components are awake the moment they are added) already
// know the object's identity. Scopes nest; each thread has its own.
class NetworkInstantiationScope {
public:
    explicit NetworkInstantiationScope(NetworkIdentity identity);
    ~NetworkInstantiationScope();
    NetworkInstantiationScope(const NetworkInstantiationScope&) = delete;
    NetworkInstantiationScope& operator=(const NetworkInstantiationScope&) = delete;

    // The identity of the object being built on this thread, or nullptr.
    [[nodiscard]] static const NetworkIdentity* Current();

private:
    NetworkIdentity identity_;
    const NetworkIdentity* previous_;
};

// Identity and ownership of a networked object; the service sets it before the template's
// components see their creation handler. A view added while its object is being instantiated
// takes its identity from the scope.
class NetworkView : public Component {
public:
    uint32_t viewId = 0;
    int ownerActor = 0;
    bool isMine = false;
    bool syncTransform = true;
    std::vector<NetworkObservable*> observed;
    std::string templateName;
    // Set by the service that made the object, so that it forgets an object the scene destroys.
    std::function<void(NetworkView&)> destroyed;

    void Awake() override;
    void OnDestroy() override;
};

// Whether the local player owns the networked object of this component: its view says so, or,
// while the object is still being built, the instantiation scope does. False for objects that are
// not networked.
[[nodiscard]] bool IsMineNetworked(const Component& component);

// The room-based real-time multiplayer service.
class NetworkService {
public:
    virtual ~NetworkService() = default;

    virtual void SetGameVersion(const std::string& version) = 0;
    virtual void ConnectUsingSettings() = 0;
    [[nodiscard]] virtual bool IsConnected() const = 0;
    virtual void JoinLobby() = 0;
    virtual void CreateRoom(const std::string& name, const RoomOptions& options) = 0;
    virtual void JoinRoom(const std::string& name) = 0;
    virtual void LeaveRoom() = 0;
    virtual void Disconnect() = 0;
    [[nodiscard]] virtual bool InRoom() const = 0;
    [[nodiscard]] virtual bool IsMasterClient() const = 0;

    [[nodiscard]] virtual std::string NickName() const = 0;
    virtual void SetNickName(const std::string& nickName) = 0;
    virtual void SetAutomaticallySyncScene(bool enabled) = 0;

    // Creates the template here and on every other member of the room, owned by this client;
    // returns nullptr outside a room or for an unknown template.
    virtual SceneObject* Instantiate(const std::string& templateName, const glm::vec3& position,
                                     const glm::quat& rotation) = 0;

    virtual void AddCallbackTarget(NetworkCallbacks* target) = 0;
    virtual void RemoveCallbackTarget(NetworkCallbacks* target) = 0;
};

}  // namespace salvo
