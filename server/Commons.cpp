// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "Commons.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

#include "platform/net/protocol/ProtocolLimits.h"

namespace salvo::server {

// Keeps the counts, guessing budgets and room listings that the workers share, in maps guarded by
// one mutex. Sessions and rooms are counted by host, and removing the last one erases the host's
// entry, so the maps don't grow with hosts that have left. Joins and creations by name are checked
// against token buckets, whose keys and rates come from one helper. Room lists arrive per worker
// or as a whole from the fleet, and are merged, sorted and cut when read.
void SortListing(std::vector<ListedRoom>& rooms) {
    std::sort(rooms.begin(), rooms.end(), [](const ListedRoom& a, const ListedRoom& b) {
        // The sequence only decides between rooms of the same group: a joinable room with sequence
        // 9 still comes before a full one with sequence 3.
        if (a.Joinable() != b.Joinable()) return a.Joinable();
        return a.sequence < b.sequence;
    });
    // Cutting after the sort drops the newest unjoinable rooms first.
    if (rooms.size() > kMaxLobbyRooms) rooms.resize(kMaxLobbyRooms);
}

// Zero workers count as one, so the modulo in WorkerFor has a divisor. The WebSocket list takes
// its size from ports_, which must stay declared before it.
Commons::Commons(const ServerOptions& options, std::size_t workers)
    : options_(options),
      ports_(std::max<std::size_t>(workers, 1), options.port),
      webSocketPorts_(ports_.size(), 0) {
    // Without a directory the pointer stays null, which MatchRecords passes on. The shelf is
    // bounded by bytes alone: 100 megabytes become 104857600.
    if (!options.recordMatchesDir.empty())
        matchRecords_ = std::make_unique<store::ReplayShelf>(
            options.recordMatchesDir,
            store::ReplayShelf::Limits{.mostFiles = SIZE_MAX,
                                       .mostBytes = options.recordMaxMegabytes * 1024 * 1024});
}

std::size_t Commons::WorkerFor(std::string_view gameVersion, std::string_view roomName) const {
    if (ports_.size() == 1) return 0;
    // FNV-1a: the same on every build, so a restarted server puts a name where it was.
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::string_view text) {
        // Unsigned, so that bytes above 127 aren't sign-extended into the hash's upper bits.
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    };
    mix(gameVersion);
    // The zero byte keeps version "1" with room "23" apart from version "12" with room "3". Its
    // length is given because a view made from the literal alone would end before it.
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
    // Counts before comparing, trusted hosts too: with a limit of 8 the ninth session is refused
    // but leaves the count at 9.
    return ++sessionsByHost_[host] <= options_.maxSessionsPerAddress || trusted;
}

void Commons::RemoveSession(const std::string& host) {
    std::lock_guard lock(mutex_);
    auto it = sessionsByHost_.find(host);
    // An unknown host is left alone, so the unsigned count can't wrap below zero here.
    if (it != sessionsByHost_.end() && --it->second == 0) sessionsByHost_.erase(it);
}

bool Commons::AddRoom(const std::string& host, bool trusted) {
    std::lock_guard lock(mutex_);
    std::size_t& count = roomsByHost_[host];
    // A refusal leaves the count as it was, unlike AddSession, so RemoveRoom belongs only after a
    // success.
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

// Takes no lock: it reads only the constant options and its arguments, and its callers already
// hold the mutex, which can't be locked twice.
std::vector<Commons::Budget> Commons::BudgetsOf(const Guesser& guesser, Spending spending) const {
    // Private rooms made have the failed joins' rates with twice the burst: players behind one
    // address start games together.
    const bool rooms = spending == Spending::PrivateRooms;
    // Both spendings share one map; the prefix keeps their buckets apart.
    const std::string kind = rooms ? "rooms " : "";
    const double burstScale = rooms ? 2.0 : 1.0;
    const double perAddress = options_.failedJoinsPerSecondPerAddress;
    const double addressBurst = options_.failedJoinBurstPerAddress * burstScale;
    if (guesser.trusted) return {{kind + "session " + guesser.session, perAddress, addressBurst}};
    std::vector<Budget> budgets = {{kind + "address " + guesser.host, perAddress, addressBurst}};
    // The networks around it; a host that is no IP address (never from a real socket) has none.
    std::string host = guesser.host;
    // inet_pton reads an IPv6 address only without its brackets.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    unsigned char bytes[16];
    int length = 0;
    if (inet_pton(AF_INET, host.c_str(), bytes) == 1)
        length = 4;
    else if (inet_pton(AF_INET6, host.c_str(), bytes) == 1)
        length = 16;
    // Leading bytes 10, 1 and 2 of an IPv4 address give the key "v4 0a0102/24".
    auto prefix = [&](int prefixBytes) {
        std::string key = kind + (length == 4 ? "v4 " : "v6 ");
        char part[4];
        for (int i = 0; i < prefixBytes; ++i) {
            std::snprintf(part, sizeof part, "%02x", bytes[i]);
            key += part;
        }
        return key + "/" + std::to_string(prefixBytes * 8);
    };
    if (length != 0) {
        // The nearer network is a /24 for IPv4 or a /64 for IPv6, the wider one below a /16 or a
        // /48.
        budgets.push_back({prefix(length == 4 ? 3 : 8), options_.failedJoinsPerSecondPerNetwork,
                           options_.failedJoinBurstPerNetwork});
        budgets.push_back({prefix(length == 4 ? 2 : 6), options_.failedJoinsPerSecondPerWideNetwork,
                           options_.failedJoinBurstPerWideNetwork});
    }
    return budgets;
}

bool Commons::MayTryName(const Guesser& guesser, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (const Budget& budget : BudgetsOf(guesser, Spending::FailedJoins)) {
        auto it = failedNames_.find(budget.key);
        // A missing bucket means nothing to hold against the guesser; looking with find leaves no
        // entry behind for a mere check.
        if (it != failedNames_.end() && !it->second.Has(now)) return false;
    }
    return true;
}

bool Commons::TakePrivateRoom(const Guesser& guesser, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const std::vector<Budget> budgets = BudgetsOf(guesser, Spending::PrivateRooms);
    std::vector<TokenBucket*> buckets;
    for (const Budget& budget : budgets) {
        auto it = failedNames_.try_emplace(budget.key, budget.perSecond, budget.burst, now).first;
        if (!it->second.Has(now)) return false;
        // Pointers to the map's values survive the insertions of later rounds, even when it
        // rehashes. Taking waits until every budget has passed, so an empty network budget costs
        // the address nothing.
        buckets.push_back(&it->second);
    }
    for (TokenBucket* bucket : buckets) (void)bucket->Take(now);
    return true;
}

void Commons::FailedName(const Guesser& guesser, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (const Budget& budget : BudgetsOf(guesser, Spending::FailedJoins)) {
        auto it = failedNames_.try_emplace(budget.key, budget.perSecond, budget.burst, now).first;
        (void)it->second.Take(now);
    }
    // Budgets that have refilled are dropped now and then: a crowd of addresses leaves nothing.
    constexpr std::size_t kSweepEvery = 4096;
    if (++failedNamesSinceSweep_ >= kSweepEvery) {
        failedNamesSinceSweep_ = 0;
        // A full bucket can go because MayTryName treats a missing one alike. The private rooms'
        // buckets are swept here too.
        for (auto it = failedNames_.begin(); it != failedNames_.end();)
            it = it->second.Full(now) ? failedNames_.erase(it) : std::next(it);
    }
}

void Commons::ForgetGuesser(const Guesser& guesser) {
    // An untrusted address keeps its spent budgets, so reconnecting doesn't renew them.
    if (!guesser.trusted) return;
    std::lock_guard lock(mutex_);
    // These keys must match the ones BudgetsOf builds.
    failedNames_.erase("session " + guesser.session);
    failedNames_.erase("rooms session " + guesser.session);
}

void Commons::SetHandshakes(std::size_t worker, std::uint32_t address, std::size_t count) {
    std::lock_guard lock(mutex_);
    auto it = handshakes_.find(address);
    if (it == handshakes_.end()) {
        // A zero for an unknown address needs no row.
        if (count == 0) return;
        it = handshakes_.emplace(address, std::vector<std::size_t>(ports_.size(), 0)).first;
    }
    it->second[worker] = count;
    if (std::all_of(it->second.begin(), it->second.end(), [](std::size_t n) { return n == 0; }))
        handshakes_.erase(it);
}

bool Commons::TryAddHandshake(std::size_t worker, std::uint32_t address, std::size_t here,
                              std::size_t most) {
    std::lock_guard lock(mutex_);
    auto& counts =
        handshakes_.try_emplace(address, std::vector<std::size_t>(ports_.size(), 0)).first->second;
    std::size_t elsewhere = 0;
    // The worker's stored count is skipped because `here` is its fresher value. With 2 here, 3
    // elsewhere and at most 6, the request passes and 3 is stored; the next, with 3 here, is
    // refused.
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (i != worker) elsewhere += counts[i];
    if (here + elsewhere >= most) {
        // Drops the row that try_emplace may just have made.
        if (here == 0 && elsewhere == 0) handshakes_.erase(address);
        return false;
    }
    counts[worker] = here + 1;
    return true;
}

void Commons::PublishListing(std::size_t worker, const std::string& gameVersion,
                             std::vector<ListedRoom> rooms) {
    std::lock_guard lock(mutex_);
    auto& byWorker = listings_[gameVersion];
    byWorker.resize(ports_.size());
    // Replaces the worker's whole former list, so an empty one withdraws its rooms.
    byWorker[worker] = std::move(rooms);
    if (std::all_of(byWorker.begin(), byWorker.end(), [](const auto& r) { return r.empty(); }))
        listings_.erase(gameVersion);
    // Raised after the change and under the lock, so whoever sees the new number and then calls
    // Listing gets the new rooms.
    ++listingGeneration_;
}

std::uint64_t Commons::NextRoomSequence() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // The remainder stays below 1024, so it can't reach into the next millisecond's range:
    // millisecond 5 with count 3 gives 5123, and millisecond 6 starts at 6144.
    return static_cast<std::uint64_t>(ms) * 1024 + (++roomSequence_ % 1024);
}

// Leaves out the remote listings, so the fleet is told only of rooms held here.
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
    // Sorted before locking, and before the comparison, so that a mere change of order among the
    // same rooms doesn't count as news.
    for (auto& [gameVersion, rooms] : listings) SortListing(rooms);
    std::lock_guard lock(mutex_);
    // An equal listing leaves the generation alone, which spares the workers a resend.
    if (listings == remoteListings_) return;
    remoteListings_ = std::move(listings);
    ++listingGeneration_;
}

std::vector<ListedRoom> Commons::Listing(const std::string& gameVersion) const {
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
    // Joined sorted lists aren't sorted as a whole; this works on a copy, after the lock is
    // released.
    SortListing(merged);
    return merged;
}

}  // namespace salvo::server
