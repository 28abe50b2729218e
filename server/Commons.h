// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ServerOptions.h"
#include "TokenBucket.h"
#include "platform/net/protocol/Messages.h"
#include "platform/services/store/ReplayShelf.h"

namespace salvo::server {

// A room as the lobby lists it, with what orders the list.
struct ListedRoom {
    net::RoomInfo info;
    // When it was created, in the order of the whole server (or fleet): older rooms list first.
    std::uint64_t sequence = 0;
    // Its name is its owner's, proven by the owner's key.
    bool ownerVerified = false;

    // A player can join it now: those list before full or closed rooms.
    [[nodiscard]] bool Joinable() const {
        return info.open && info.playerCount == 1 && info.playerCount < info.maxPlayers;
    }
    bool operator==(const ListedRoom&) const = default;
};

// The rooms the lobby lists over all its pages; past them a room is found by its name only.
inline constexpr std::size_t kMaxLobbyRooms = net::kRoomsPerPage * net::kMaxRoomListPages;

// Joinable rooms first, the longest waiting first, then the rest in creation order, at most
// what the lobby's pages hold.
void SortListing(std::vector<ListedRoom>& rooms);

// Whose budgets a failed join spends: an address and the networks around it, or, for a trusted
// address (a proxy, a campus behind one address), one session of it.
struct Guesser {
    std::string host;
    bool trusted = false;
    // Unique on the server (the worker's and the session's numbers), for a trusted guesser.
    std::string session;
};

// What the workers of one salvo-server share: which worker holds which room name, the per-address
// counts and the guessing budgets (so that an address gains nothing by spreading over workers),
// and the lobby's view of every worker's rooms. None of it is touched by the relay: sessions
// connecting and leaving, rooms made and joined, and room lists take its lock.
class Commons {
public:
    using Clock = std::chrono::steady_clock;

    Commons(const ServerOptions& options, std::size_t workers);
    Commons(const Commons&) = delete;
    Commons& operator=(const Commons&) = delete;

    std::size_t Workers() const { return ports_.size(); }
    // Set once every worker has bound, before any of them serves.
    void SetPort(std::size_t worker, std::uint16_t port) { ports_[worker] = port; }
    std::uint16_t Port(std::size_t worker) const { return ports_[worker]; }
    // The worker's WebSocket door, 0 when it has none.
    void SetWebSocketPort(std::size_t worker, std::uint16_t port) {
        webSocketPorts_[worker] = port;
    }
    std::uint16_t WebSocketPort(std::size_t worker) const { return webSocketPorts_[worker]; }
    // The worker that holds the room of that name: both players of a room meet on one worker
    // without asking anyone, and the choice spreads rooms evenly.
    std::size_t WorkerFor(std::string_view gameVersion, std::string_view roomName) const;

    // Counts a session of the address; false when that makes one too many (the count stays,
    // as RemoveSession follows either way).
    [[nodiscard]] bool AddSession(const std::string& host, bool trusted);
    void RemoveSession(const std::string& host);
    [[nodiscard]] bool AddRoom(const std::string& host, bool trusted);
    // Whether AddRoom would succeed now, counting nothing.
    [[nodiscard]] bool HasRoomFor(const std::string& host, bool trusted) const;
    void RemoveRoom(const std::string& host);
    // Whether the guesser still has budget for a join or creation by name that may fail;
    // FailedName spends from each of its budgets.
    [[nodiscard]] bool MayTryName(const Guesser& guesser, Clock::time_point now);
    void FailedName(const Guesser& guesser, Clock::time_point now);
    // A private room made tells that its name was free, as a failed join tells that one is not:
    // the guesser's budgets for those are spent too (a burst twice the failed joins', for players
    // starting games together). False, spending nothing, when one is empty.
    [[nodiscard]] bool TakePrivateRoom(const Guesser& guesser, Clock::time_point now);
    // A trusted session's own budget goes with it.
    void ForgetGuesser(const Guesser& guesser);

    // Connection handshakes under way from an address (ENet's form) on a worker, as that worker
    // last counted them: one address's cap holds across all the workers' ports.
    void SetHandshakes(std::size_t worker, std::uint32_t address, std::size_t count);
    // Takes one more handshake for the address on the worker, which has `here` under way, unless
    // that makes more than `most` on the whole server; checked and counted under one lock, as
    // the workers take their requests at once.
    [[nodiscard]] bool TryAddHandshake(std::size_t worker, std::uint32_t address, std::size_t here,
                                       std::size_t most);

    // When a room was made, as the lobby orders rooms: the wall clock's milliseconds and a
    // count within each, so that the servers of a fleet order their rooms alike.
    std::uint64_t NextRoomSequence();

    // A worker's listed rooms of a game version, in the listing order.
    void PublishListing(std::size_t worker, const std::string& gameVersion,
                        std::vector<ListedRoom> rooms);
    // Every worker's listed rooms of the game version (and the fleet's other servers'), merged
    // and cut to one room list.
    [[nodiscard]] std::vector<ListedRoom> Listing(const std::string& gameVersion) const;
    // This server's own listed rooms by game version, for the fleet.
    [[nodiscard]] std::map<std::string, std::vector<ListedRoom>> LocalListings() const;
    // The rooms the fleet's other servers list.
    void SetRemoteListings(std::map<std::string, std::vector<ListedRoom>> listings);
    // Changes whenever a worker's listing does: workers compare it to resend their lobby lists.
    std::uint64_t ListingGeneration() const { return listingGeneration_; }

    // Where finished matches are kept; nullptr when the server keeps none. Shared by the
    // workers: the shelf locks its own bounds.
    store::ReplayShelf* MatchRecords() const { return matchRecords_.get(); }

private:
    const ServerOptions options_;
    std::unique_ptr<store::ReplayShelf> matchRecords_;
    std::vector<std::uint16_t> ports_;
    std::vector<std::uint16_t> webSocketPorts_;
    std::atomic<std::uint64_t> roomSequence_{0};
    std::atomic<std::uint64_t> listingGeneration_{0};

    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> sessionsByHost_;
    std::unordered_map<std::string, std::size_t> roomsByHost_;
    struct Budget {
        std::string key;
        double perSecond;
        double burst;
    };
    enum class Spending { FailedJoins, PrivateRooms };
    // The address's budget and its networks', or the trusted session's alone.
    std::vector<Budget> BudgetsOf(const Guesser& guesser, Spending spending) const;
    std::unordered_map<std::string, TokenBucket> failedNames_;
    // By address, then worker.
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> handshakes_;
    std::size_t failedNamesSinceSweep_ = 0;
    // By game version, then worker.
    std::map<std::string, std::vector<std::vector<ListedRoom>>> listings_;
    std::map<std::string, std::vector<ListedRoom>> remoteListings_;
};

}  // namespace salvo::server
