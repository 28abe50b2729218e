// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "Room.h"

#include <algorithm>
#include <limits>

#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::server {
namespace {

// Object ids are actor * kObjectIdsPerActor + k and must fit 32 bits.
constexpr std::int32_t kLastActor =
    static_cast<std::int32_t>(std::numeric_limits<std::uint32_t>::max() / net::kObjectIdsPerActor) -
    1;

}  // namespace

Room::Room(std::string gameVersion, std::string name, bool visible, bool open,
           std::int32_t maxPlayers, std::uint64_t sequence, std::string creatorHost)
    : gameVersion_(std::move(gameVersion)),
      name_(std::move(name)),
      visible_(visible),
      open_(open),
      maxPlayers_(maxPlayers),
      sequence_(sequence),
      creatorHost_(std::move(creatorHost)) {}

// Actor numbers run out before places do in a long-lived room: past kLastActor an actor's object
// ids would no longer fit 32 bits. Add checks neither limit, so this has to be asked before it.
bool Room::IsFull() const { return PlayerCount() >= maxPlayers_ || nextActor_ > kLastActor; }

// 0 stands for nobody, as actor numbers start at 1.
std::int32_t Room::MasterActor() const { return occupants_.empty() ? 0 : occupants_.front().actor; }

// Appending keeps the joining order, which decides who is master and who follows when the master
// leaves.
std::int32_t Room::Add(SessionId session, const std::string& nickname, bool verified) {
    const std::int32_t actor = nextActor_++;
    occupants_.push_back(Occupant{session, actor, nickname, verified});
    return actor;
}

Room::Departure Room::Remove(SessionId session) {
    Departure departure;
    auto it = std::find_if(occupants_.begin(), occupants_.end(),
                           [&](const Occupant& o) { return o.session == session; });
    // For an unknown session the result stays at its defaults: actor 0, no removed objects, no
    // master change.
    if (it == occupants_.end()) return departure;
    departure.occupant = *it;
    // Compared before the erase, which invalidates the iterator.
    departure.masterChanged = it == occupants_.begin();
    occupants_.erase(it);
    // The last member to leave has no successor to announce.
    if (occupants_.empty()) departure.masterChanged = false;
    // Objects go by their recorded owner, not by id range; erase returns the next element, so the
    // walk goes on safely.
    for (auto object = objects_.begin(); object != objects_.end();) {
        if (object->second.owner == departure.occupant.actor) {
            departure.removedObjects.push_back(object->first);
            object = objects_.erase(object);
        } else {
            ++object;
        }
    }
    return departure;
}

bool Room::CanInstantiate(std::int32_t actor, std::uint32_t objectId) const {
    // With 1000 ids per actor, actor 2 would get 2001 to 2999: the multiples of 1000 belong to
    // nobody.
    const std::uint32_t first = static_cast<std::uint32_t>(actor) * net::kObjectIdsPerActor + 1;
    const std::uint32_t last = first + net::kObjectIdsPerActor - 2;
    if (objectId < first || objectId > last || objects_.count(objectId) != 0) return false;
    // Each player has a share of the room's objects, so that one member cannot use them all.
    const std::size_t share = net::kMaxObjectsPerRoom / static_cast<std::size_t>(maxPlayers_);
    // The share rounds down: 100 objects among 3 players would give 33 each. The division needs
    // maxPlayers_ to be above zero.
    std::size_t owned = 0;
    for (const auto& [id, object] : objects_)
        if (object.owner == actor) ++owned;
    return owned < share;
}

// Replaces an object that has the same id and checks no limit; CanInstantiate answers for both
// beforehand.
void Room::AddObject(const net::Instantiate& object) { objects_[object.objectId] = object; }

// The pointer leads into the map: it stays valid while other objects come and go, until this one
// is removed.
const net::Instantiate* Room::FindObject(std::uint32_t objectId) const {
    auto it = objects_.find(objectId);
    return it == objects_.end() ? nullptr : &it->second;
}

void Room::SetObjectTransform(std::uint32_t objectId, const net::Transform& transform) {
    auto it = objects_.find(objectId);
    // An unknown id is ignored; indexing the map instead would create an ownerless object.
    if (it != objects_.end()) it->second.transform = transform;
}

void Room::RemoveObject(std::uint32_t objectId) { objects_.erase(objectId); }

std::vector<net::Instantiate> Room::Objects() const {
    std::vector<net::Instantiate> objects;
    objects.reserve(objects_.size());
    for (const auto& [id, object] : objects_) objects.push_back(object);
    return objects;
}

std::vector<net::Member> Room::Members() const {
    std::vector<net::Member> members;
    for (const Occupant& o : occupants_)
        members.push_back(net::Member{o.actor, o.nickname, o.verified});
    return members;
}

// A snapshot of the room as it is now: the new member is in the list only if Add ran first.
net::RoomJoined Room::JoinedMessage(std::int32_t actor, bool created) const {
    net::RoomJoined joined;
    joined.roomName = name_;
    joined.created = created;
    joined.localActor = actor;
    joined.masterActor = MasterActor();
    joined.members = Members();
    joined.objects = Objects();
    return joined;
}

net::RoomInfo Room::Info() const { return net::RoomInfo{name_, PlayerCount(), maxPlayers_, open_}; }

bool Room::OwnerVerified() const {
    // One member must meet both conditions, so the answer can change whenever somebody joins or
    // leaves.
    return std::any_of(occupants_.begin(), occupants_.end(),
                       [&](const Occupant& o) { return o.verified && o.nickname == name_; });
}

}  // namespace salvo::server
