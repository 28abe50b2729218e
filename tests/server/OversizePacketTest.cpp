// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "OversizePacket.h"

namespace salvo::server {
namespace {

// Builds ENet datagrams by hand and passes them straight to FindOversizePacket, so no host or
// socket takes part. FragmentDatagram lays out the bytes from ENet's own protocol structs, and the
// tests vary the announced total, the checksum field, the compression flag and the length of the
// buffer. A report is expected only for a whole, uncompressed datagram that announces more than
// kLimit.
constexpr std::size_t kLimit = 4096;

// A datagram as an ENet peer sends it: header with sent time (and checksum, if asked), a ping,
// then one fragment command and its first bytes.
std::vector<std::uint8_t> FragmentDatagram(std::uint16_t peerId, std::uint8_t session,
                                           std::uint32_t totalLength, bool checksummed = false) {
    std::vector<std::uint8_t> datagram(sizeof(ENetProtocolHeader) +
                                       (checksummed ? sizeof(enet_uint32) : 0));
    // Peer id, flags and session share one 16-bit field in network order: peer 17 in session 2
    // gives 0x8000 | 0x2000 | 0x0011 = 0xA011.
    const std::uint16_t peerField = ENET_HOST_TO_NET_16(
        static_cast<std::uint16_t>(peerId | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME |
                                   (session << ENET_PROTOCOL_HEADER_SESSION_SHIFT)));
    std::memcpy(datagram.data(), &peerField, sizeof peerField);

    // A ping first: commands without data are stepped over.
    ENetProtocolPing ping{};
    ping.header.command = static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_PING) |
                          static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
    const auto* pingBytes = reinterpret_cast<const std::uint8_t*>(&ping);
    datagram.insert(datagram.end(), pingBytes, pingBytes + sizeof ping);

    constexpr std::uint16_t kFragmentBytes = 1000;
    ENetProtocolSendFragment fragment{};
    fragment.header.command = static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT) |
                              static_cast<std::uint8_t>(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
    fragment.dataLength = ENET_HOST_TO_NET_16(kFragmentBytes);
    // Rounded up, so a last partial fragment counts: 4097 bytes give (4097 + 999) / 1000 = 5.
    fragment.fragmentCount =
        ENET_HOST_TO_NET_32((totalLength + kFragmentBytes - 1) / kFragmentBytes);
    fragment.totalLength = ENET_HOST_TO_NET_32(totalLength);
    const auto* fragmentBytes = reinterpret_cast<const std::uint8_t*>(&fragment);
    datagram.insert(datagram.end(), fragmentBytes, fragmentBytes + sizeof fragment);
    datagram.insert(datagram.end(), kFragmentBytes, 0xc1);
    return datagram;
}

TEST(OversizePacketTest, FindsTheFragmentOfAPacketOverTheLimitAndItsSender) {
    auto found = FindOversizePacket(FragmentDatagram(17, 2, kLimit + 1), kLimit, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->peerId, 17);
    EXPECT_EQ(found->sessionId, 2);
    EXPECT_EQ(found->announcedBytes, kLimit + 1);

    // The limit itself is still allowed; the report starts one byte above it.
    EXPECT_FALSE(FindOversizePacket(FragmentDatagram(17, 2, kLimit), kLimit, false));

    auto checksummed = FindOversizePacket(FragmentDatagram(5, 1, 2 * kLimit, true), kLimit, true);
    ASSERT_TRUE(checksummed);
    EXPECT_EQ(checksummed->peerId, 5);
    EXPECT_EQ(checksummed->announcedBytes, 2 * kLimit);

    // ENet drops a compressed datagram whole when the host has no decompressor.
    auto compressed = FragmentDatagram(17, 2, kLimit + 1);
    // The field is big-endian, so its high byte, where the flag lies, is byte 0 of the datagram;
    // hence the shift by 8.
    compressed[0] |= ENET_PROTOCOL_HEADER_FLAG_COMPRESSED >> 8;
    EXPECT_FALSE(FindOversizePacket(compressed, kLimit, false));
}

TEST(OversizePacketTest, TruncatedDatagramsAnnounceNothing) {
    // The total is 64 times the limit, so a prefix can go unreported only because it is cut short.
    // The loop runs from zero bytes to one short of the end, so a fragment missing a single data
    // byte must not count either.
    const auto datagram = FragmentDatagram(17, 2, 64 * kLimit);
    for (std::size_t size = 0; size < datagram.size(); ++size) {
        SCOPED_TRACE(size);
        const std::span<const std::uint8_t> prefix(datagram.data(), size);
        EXPECT_FALSE(FindOversizePacket(prefix, kLimit, false));
    }
}

}  // namespace
}  // namespace salvo::server
