// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace salvo::net {

// Bounds shared by the game client and salvo-server. A message outside them is a protocol
// violation: the server disconnects the peer, the client drops the message.
inline constexpr std::size_t kMaxPacketBytes = 4096;
inline constexpr std::size_t kMaxGameVersionBytes = 16;
// Names (nicknames, room names, user names) count characters: kMaxNameCharacters of up to four
// bytes each fit their byte bounds.
inline constexpr std::size_t kMaxNameCharacters = 32;
inline constexpr std::size_t kMaxNicknameBytes = 4 * kMaxNameCharacters;
inline constexpr std::size_t kMaxRoomNameBytes = 4 * kMaxNameCharacters;
inline constexpr std::size_t kMaxTemplateNameBytes = 64;
inline constexpr std::size_t kMaxUserNameBytes = 4 * kMaxNameCharacters;
// The handshake's keys, signatures and nonces have fixed sizes; a salt is at most this.
inline constexpr std::size_t kKeyBytes = 32;
inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::size_t kNonceBytes = 32;
inline constexpr std::size_t kMaxSaltBytes = 64;
inline constexpr std::size_t kProofBytes = 32;
inline constexpr std::size_t kMaxBoardNameBytes = 32;
// A DNS name or an IP address of a server a client is sent to.
inline constexpr std::size_t kMaxHostBytes = 253;
inline constexpr std::size_t kMaxCursorBytes = 128;
inline constexpr std::size_t kMaxMessageTextBytes = 256;
inline constexpr std::size_t kMaxStringValueBytes = 512;
inline constexpr std::size_t kMaxStreamValues = 16;
inline constexpr std::size_t kMaxListedRooms = 64;
// The lobby's rooms go out a page at a time, as many as the room-list screen shows.
inline constexpr std::size_t kRoomsPerPage = 8;
static_assert(kRoomsPerPage <= 32, "RoomListDetails marks a page's rooms in 32 bits");
inline constexpr std::int32_t kMaxRoomListPages = 128;
// Quick-chat lines are numbered 0 to this less one.
inline constexpr std::uint8_t kQuickChatLines = 12;
inline constexpr std::size_t kMaxLeaderboardEntries = 32;
inline constexpr std::int32_t kMaxPlayersPerRoom = 16;
inline constexpr std::size_t kMaxObjectsPerRoom = 16;
// Watchers of one room's match, beside its players.
inline constexpr std::int32_t kMaxWatchersPerRoom = 8;
// Positions and rotation components beyond this are refused; the sea is far smaller, and it keeps
// every float clear of the integer conversions msgpack-c tries when packing.
inline constexpr float kMaxCoordinate = 1.0e9f;

// Networked object ids are allocated by their owner in its own range, so a client can create an
// object at once without a round trip: ids of actor n are n * kObjectIdsPerActor + 1 and up.
inline constexpr std::uint32_t kObjectIdsPerActor = 1000;

// An object's state goes out over the reliable channel when it changes, never sooner than
// kMinimumStateInterval after the last (well inside the server's per-peer budget), and once every
// kStateKeepAlive while it holds still: a value held for two seconds reaches the peer whatever
// is lost and resent on the way, and a match idles at one message a second per cube.
inline constexpr std::chrono::milliseconds kMinimumStateInterval{50};
inline constexpr std::chrono::milliseconds kStateKeepAlive{1000};

inline constexpr std::uint16_t kDefaultPort = 7777;
inline constexpr std::size_t kChannelCount = 1;

}  // namespace salvo::net
