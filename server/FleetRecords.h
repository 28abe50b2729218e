// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Commons.h"
#include "Fleet.h"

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

}  // namespace salvo::server
