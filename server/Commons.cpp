// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "Commons.h"

#include <algorithm>

#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::server {

void SortListing(std::vector<ListedRoom>& rooms) {
    std::sort(rooms.begin(), rooms.end(), [](const ListedRoom& a, const ListedRoom& b) {
        if (a.Joinable() != b.Joinable()) return a.Joinable();
        return a.sequence < b.sequence;
    });
    if (rooms.size() > net::kMaxListedRooms) rooms.resize(net::kMaxListedRooms);
}

Commons::Commons(const ServerOptions& options, std::size_t workers)
    : options_(options),
      ports_(std::max<std::size_t>(workers, 1), options.port),
      webSocketPorts_(ports_.size(), 0),
      failedNames_(options.failedJoinsPerSecond, options.failedJoinBurst, Clock::now()) {}

std::size_t Commons::WorkerFor(std::string_view gameVersion, std::string_view roomName) const {
    if (ports_.size() == 1) return 0;
    // FNV-1a: the same on every build, so a restarted server puts a name where it was.
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::string_view text) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    };
    mix(gameVersion);
    mix(std::string_view("\0", 1));
    mix(roomName);
    // FNV's low bits follow the parity of the bytes (PINs of even digit sum would all land on
    // even workers); a final mix spreads every bit over the rest.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash % ports_.size());
}

bool Commons::AddSession(const std::string& host, bool trusted) {
    std::lock_guard lock(mutex_);
    return ++sessionsByHost_[host] <= options_.maxSessionsPerAddress || trusted;
}

void Commons::RemoveSession(const std::string& host) {
    std::lock_guard lock(mutex_);
    auto it = sessionsByHost_.find(host);
    if (it != sessionsByHost_.end() && --it->second == 0) sessionsByHost_.erase(it);
}

bool Commons::AddRoom(const std::string& host, bool trusted) {
    std::lock_guard lock(mutex_);
    std::size_t& count = roomsByHost_[host];
    if (count >= options_.maxRoomsPerAddress && !trusted) return false;
    ++count;
    return true;
}

bool Commons::HasRoomFor(const std::string& host, bool trusted) const {
    std::lock_guard lock(mutex_);
    auto it = roomsByHost_.find(host);
    return trusted || it == roomsByHost_.end() || it->second < options_.maxRoomsPerAddress;
}

void Commons::RemoveRoom(const std::string& host) {
    std::lock_guard lock(mutex_);
    auto it = roomsByHost_.find(host);
    if (it != roomsByHost_.end() && --it->second == 0) roomsByHost_.erase(it);
}

bool Commons::MayTryName(const std::string& host, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = failedNamesByHost_.find(host);
    const bool addressMay = it == failedNamesByHost_.end() || it->second.Has(now);
    return addressMay && failedNames_.Has(now);
}

void Commons::FailedName(const std::string& host, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = failedNamesByHost_
                  .try_emplace(host, options_.failedJoinsPerSecondPerAddress,
                               options_.failedJoinBurstPerAddress, now)
                  .first;
    (void)it->second.Take(now);
    (void)failedNames_.Take(now);
}

void Commons::PublishListing(std::size_t worker, const std::string& gameVersion,
                             std::vector<ListedRoom> rooms) {
    std::lock_guard lock(mutex_);
    auto& byWorker = listings_[gameVersion];
    byWorker.resize(ports_.size());
    byWorker[worker] = std::move(rooms);
    if (std::all_of(byWorker.begin(), byWorker.end(), [](const auto& r) { return r.empty(); }))
        listings_.erase(gameVersion);
    ++listingGeneration_;
}

std::uint64_t Commons::NextRoomSequence() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return static_cast<std::uint64_t>(ms) * 1024 + (++roomSequence_ % 1024);
}

std::map<std::string, std::vector<ListedRoom>> Commons::LocalListings() const {
    std::map<std::string, std::vector<ListedRoom>> local;
    std::lock_guard lock(mutex_);
    for (const auto& [gameVersion, byWorker] : listings_) {
        auto& merged = local[gameVersion];
        for (const auto& rooms : byWorker) merged.insert(merged.end(), rooms.begin(), rooms.end());
        SortListing(merged);
    }
    return local;
}

void Commons::SetRemoteListings(std::map<std::string, std::vector<ListedRoom>> listings) {
    for (auto& [gameVersion, rooms] : listings) SortListing(rooms);
    std::lock_guard lock(mutex_);
    if (listings == remoteListings_) return;
    remoteListings_ = std::move(listings);
    ++listingGeneration_;
}

net::RoomList Commons::Listing(const std::string& gameVersion) const {
    std::vector<ListedRoom> merged;
    {
        std::lock_guard lock(mutex_);
        auto it = listings_.find(gameVersion);
        if (it != listings_.end())
            for (const auto& rooms : it->second)
                merged.insert(merged.end(), rooms.begin(), rooms.end());
        if (auto remote = remoteListings_.find(gameVersion); remote != remoteListings_.end())
            merged.insert(merged.end(), remote->second.begin(), remote->second.end());
    }
    SortListing(merged);
    net::RoomList list;
    list.rooms.reserve(merged.size());
    for (ListedRoom& room : merged) list.rooms.push_back(std::move(room.info));
    return list;
}

}  // namespace salvo::server
