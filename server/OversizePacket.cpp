// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "OversizePacket.h"

#include <enet/enet.h>

#include <cstddef>
#include <cstring>

namespace salvo::server {
namespace {

// Big-endian fields at `offset`, bounds checked by the caller.
std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint16_t value;
    // The datagram promises no alignment for its fields, so the value is copied out rather than
    // read through a cast pointer.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return ENET_NET_TO_HOST_16(value);
}

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return ENET_NET_TO_HOST_32(value);
}

struct SendCommand {
    // The bytes that follow the command in the datagram.
    std::size_t payloadBytes = 0;
    // The size of the whole packet it carries or is a fragment of.
    std::size_t packetBytes = 0;
};

// What a send command carries; nothing for commands that carry no packet data.
std::optional<SendCommand> ReadSendCommand(std::span<const std::uint8_t> command,
                                           std::uint8_t number) {
    // The caller has masked the flag bits off `number` and cut `command` to the command's full
    // size, so the offsets read below stay inside the span.
    switch (number) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: {
            const std::size_t length =
                Read16(command, offsetof(ENetProtocolSendReliable, dataLength));
            return SendCommand{length, length};
        }
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE: {
            const std::size_t length =
                Read16(command, offsetof(ENetProtocolSendUnreliable, dataLength));
            return SendCommand{length, length};
        }
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED: {
            const std::size_t length =
                Read16(command, offsetof(ENetProtocolSendUnsequenced, dataLength));
            return SendCommand{length, length};
        }
        // Both fragment kinds share one layout. A 20000-byte packet cut into 1000-byte pieces
        // gives payloadBytes 1000 and packetBytes 20000, so a single fragment is enough to judge
        // the whole packet.
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            return SendCommand{Read16(command, offsetof(ENetProtocolSendFragment, dataLength)),
                               Read32(command, offsetof(ENetProtocolSendFragment, totalLength))};
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<OversizePacket> FindOversizePacket(std::span<const std::uint8_t> datagram,
                                                 std::size_t maxPacketBytes, bool checksummed) {
    // The sent time is optional, so the shortest header ends where that field would begin.
    constexpr std::size_t kShortHeader = offsetof(ENetProtocolHeader, sentTime);
    if (datagram.size() < kShortHeader) return std::nullopt;
    const std::uint16_t peerField = Read16(datagram, offsetof(ENetProtocolHeader, peerID));
    // One 16-bit field holds flags, session and peer: 0x9005 is the sent-time flag 0x8000, session
    // 1 and peer 5.
    const std::uint16_t flags = peerField & ENET_PROTOCOL_HEADER_FLAG_MASK;
    // Without a decompressor on the host ENet drops compressed datagrams whole.
    if ((flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) return std::nullopt;
    OversizePacket found;
    found.sessionId = static_cast<std::uint8_t>((peerField & ENET_PROTOCOL_HEADER_SESSION_MASK) >>
                                                ENET_PROTOCOL_HEADER_SESSION_SHIFT);
    found.peerId =
        peerField & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    // This ID stands for a sender that has no peer slot yet, as when it connects, so there is no
    // session to name.
    if (found.peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID) return std::nullopt;

    // Commands start after 4 header bytes with the sent time or 2 without it, and a checksum adds
    // 4 more.
    std::size_t at = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader)
                                                                        : kShortHeader;
    if (checksummed) at += sizeof(enet_uint32);
    while (at + sizeof(ENetProtocolCommandHeader) <= datagram.size()) {
        const std::uint8_t number = datagram[at] & ENET_PROTOCOL_COMMAND_MASK;
        if (number >= ENET_PROTOCOL_COMMAND_COUNT) break;
        const std::size_t commandBytes = enet_protocol_command_size(number);
        // A size of zero would leave `at` where it is and the loop would never end. The second
        // test keeps the whole command inside the datagram.
        if (commandBytes == 0 || at + commandBytes > datagram.size()) break;
        const auto send = ReadSendCommand(datagram.subspan(at, commandBytes), number);
        // Moving past the command first makes `datagram.size() - at` the bytes left for its data.
        // It can't wrap, since the command was just found to fit.
        at += commandBytes;
        if (!send) continue;
        // ENet stops at a command whose data runs past the datagram.
        if (send->payloadBytes > datagram.size() - at) break;
        // A packet of exactly the limit passes. The first one over it settles the answer, and
        // later commands are not read.
        if (send->packetBytes > maxPacketBytes) {
            found.announcedBytes = send->packetBytes;
            return found;
        }
        at += send->payloadBytes;
    }
    return std::nullopt;
}

}  // namespace salvo::server
