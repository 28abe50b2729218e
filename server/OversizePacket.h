// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace salvo::server {

// A packet that a datagram announces as longer than the host accepts, and who sent it.
struct OversizePacket {
    // The peer slot and session the datagram's header names, to be matched against the host.
    std::uint16_t peerId = 0;
    std::uint8_t sessionId = 0;
    std::size_t announcedBytes = 0;
};

// Reads one raw ENet datagram the way ENet is about to, looking for a send command (or the
// fragment of one) whose packet is over `maxPacketBytes`. ENet drops such a command without
// telling anyone, and the sender's reliable channel stalls behind it; this lets the server end
// the sender's session instead. Malformed datagrams, which ENet drops whole, announce nothing.
std::optional<OversizePacket> FindOversizePacket(std::span<const std::uint8_t> datagram,
                                                 std::size_t maxPacketBytes, bool checksummed);

}  // namespace salvo::server
