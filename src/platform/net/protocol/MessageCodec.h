// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/protocol/DecodeResult.h"
#include "platform/net/protocol/Messages.h"

namespace salvo::net {

// msgpack encoding shared by salvo-server and the game client. A message is the array
// [tag, [fields...]]; every nested record is an array of its fields in declaration order.
// Decoders never throw and check every bound of ProtocolLimits.h, so whatever they accept the
// encoder can produce, and what the encoder produces within the bounds they accept.
Bytes EncodeClientMessage(const ClientMessage& message);
Bytes EncodeServerMessage(const ServerMessage& message);
DecodeResult<ClientMessage> DecodeClientMessage(std::span<const std::uint8_t> bytes);
DecodeResult<ServerMessage> DecodeServerMessage(std::span<const std::uint8_t> bytes);

// The values of one state tick on their own, as they travel inside ObjectState.
Bytes EncodeStreamValues(const std::vector<StreamValue>& values);
DecodeResult<std::vector<StreamValue>> DecodeStreamValues(std::span<const std::uint8_t> bytes);

}  // namespace salvo::net
