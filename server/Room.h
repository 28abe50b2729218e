// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "MatchWatch.h"
#include "platform/net/protocol/Messages.h"
#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::server {

using SessionId = std::uint32_t;

// One room of one game version: its options, its members in joining order (the first is the
// master client) and the networked objects they own.
class Room {
public:
    struct Occupant {
        SessionId session = 0;
        std::int32_t actor = 0;
        std::string nickname;
        bool verified = false;
    };

    // What leaving took away, for the others to hear about.
    struct Departure {
        Occupant occupant;
        std::vector<std::uint32_t> removedObjects;
        bool masterChanged = false;
    };

    Room(std::string gameVersion, std::string name, bool visible, bool open,
         std::int32_t maxPlayers, std::uint64_t sequence, std::string creatorHost = {});

    const std::string& GameVersion() const { return gameVersion_; }
    const std::string& Name() const { return name_; }
    bool Visible() const { return visible_; }
    bool Open() const { return open_; }
    std::int32_t MaxPlayers() const { return maxPlayers_; }
    std::uint64_t Sequence() const { return sequence_; }
    // The address (without port) of the session that created the room.
    const std::string& CreatorHost() const { return creatorHost_; }
    bool IsFull() const;
    bool IsEmpty() const { return occupants_.empty(); }
    std::int32_t PlayerCount() const { return static_cast<std::int32_t>(occupants_.size()); }
    const std::vector<Occupant>& Occupants() const { return occupants_; }
    std::int32_t MasterActor() const;

    // Adds a member and returns its actor number, counted from 1 and never reused in a room.
    std::int32_t Add(SessionId session, const std::string& nickname, bool verified);
    Departure Remove(SessionId session);

    // The object id an actor may use: in its own range, not in use, and within the room's limit.
    [[nodiscard]] bool CanInstantiate(std::int32_t actor, std::uint32_t objectId) const;
    void AddObject(const net::Instantiate& object);
    const net::Instantiate* FindObject(std::uint32_t objectId) const;
    void SetObjectTransform(std::uint32_t objectId, const net::Transform& transform);
    void RemoveObject(std::uint32_t objectId);
    std::vector<net::Instantiate> Objects() const;

    // Watchers see the match, never its fleets before the end; they are not members.
    [[nodiscard]] bool HasWatcherSpace() const {
        return watchers_.size() < static_cast<std::size_t>(net::kMaxWatchersPerRoom);
    }
    void AddWatcher(SessionId session) { watchers_.push_back(session); }
    void RemoveWatcher(SessionId session) { std::erase(watchers_, session); }
    const std::vector<SessionId>& Watchers() const { return watchers_; }
    MatchWatch& Match() { return match_; }
    std::vector<net::Member> Members() const;

    net::RoomJoined JoinedMessage(std::int32_t actor, bool created) const;
    net::RoomInfo Info() const;
    // Named after a member whose key proved that name: an open room's owner, as players see it.
    bool OwnerVerified() const;

private:
    std::string gameVersion_;
    std::string name_;
    bool visible_;
    bool open_;
    std::int32_t maxPlayers_;
    std::uint64_t sequence_;
    std::string creatorHost_;
    std::int32_t nextActor_ = 1;
    std::vector<Occupant> occupants_;
    std::map<std::uint32_t, net::Instantiate> objects_;
    std::vector<SessionId> watchers_;
    MatchWatch match_;
};

}  // namespace salvo::server
