// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Commons.h"
#include "Fleet.h"
#include "platform/identity/Crypto.h"

namespace salvo::server {

// What the servers of a fleet write in Redis for each other, and read back from it as outside
// input: a bad record is skipped, never half taken.

// A line per listed room: game version, name, players, most players, open, sequence. Names and
// versions hold no tab or newline: the protocol refuses control characters in them.
std::string EncodeListings(const std::map<std::string, std::vector<ListedRoom>>& listings);
// Adds another server's listed rooms; lines that are not one of ours are counted in `skipped`.
void DecodeListings(const std::string& text,
                    std::map<std::string, std::vector<ListedRoom>>& listings, int& skipped);
// Where a room is: "HOST PORT KEYHEX [WEBSOCKETPORT]"; nothing for anything else.
std::optional<Fleet::Place> DecodePlace(const std::string& text);

// A record as a server of the fleet writes it under a Redis key: "salvo-signed KEYHEX SIGHEX",
// a newline, the payload. The signature covers the Redis key too, so that a record copied under
// another key proves nothing.
std::string SignRecord(const identity::SigningKey& key, std::string_view redisKey,
                       std::string_view payload);
// The payload of a record signed under that key by one of the trusted keys; nothing for any
// other text (unsigned, signed by a stranger, moved from another key, altered).
std::optional<OpenedRecord> OpenRecord(std::string_view redisKey, std::string_view record,
                                       const std::vector<identity::PublicKey>& trusted);

// The fleet's server keys from a file: one key in hex a line, '#' comments and blank lines
// allowed. Nothing, and `error` says where, for a file that is not all keys.
std::optional<std::vector<identity::PublicKey>> LoadFleetKeys(const std::filesystem::path& file,
                                                              std::string& error);

}  // namespace salvo::server
