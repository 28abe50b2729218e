// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "FleetRecords.h"

#include <charconv>
#include <sstream>

#include "platform/identity/Crypto.h"
#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/net/protocol/TextSafety.h"

namespace salvo::server {

std::string EncodeListings(const std::map<std::string, std::vector<ListedRoom>>& listings) {
    std::string text;
    for (const auto& [gameVersion, rooms] : listings)
        for (const ListedRoom& room : rooms)
            text += gameVersion + '\t' + room.info.name + '\t' +
                    std::to_string(room.info.playerCount) + '\t' +
                    std::to_string(room.info.maxPlayers) + '\t' + (room.info.open ? "1" : "0") +
                    '\t' + std::to_string(room.sequence) + '\n';
    return text;
}

namespace {

template <class T>
bool Number(const std::string& text, T& value) {
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    return problem == std::errc{} && end == text.data() + text.size();
}

}  // namespace

void DecodeListings(const std::string& text,
                    std::map<std::string, std::vector<ListedRoom>>& listings, int& skipped) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        ListedRoom room;
        int open = 0;
        if (fields.size() != 6 || fields[0].size() > net::kMaxGameVersionBytes ||
            net::NameProblem(fields[0]).has_value() || fields[1].empty() ||
            fields[1].size() > net::kMaxRoomNameBytes || net::NameProblem(fields[1]).has_value() ||
            !Number(fields[2], room.info.playerCount) || !Number(fields[3], room.info.maxPlayers) ||
            !Number(fields[4], open) || !Number(fields[5], room.sequence) ||
            room.info.playerCount < 0 || room.info.playerCount > net::kMaxPlayersPerRoom ||
            room.info.maxPlayers < 1 || room.info.maxPlayers > net::kMaxPlayersPerRoom) {
            ++skipped;
            continue;
        }
        room.info.name = fields[1];
        room.info.open = open == 1;
        listings[fields[0]].push_back(std::move(room));
    }
}

std::optional<Fleet::Place> DecodePlace(const std::string& text) {
    std::istringstream fields(text);
    std::string host, port, key;
    Fleet::Place place;
    // The host goes to players in a redirect, which they refuse for anything else.
    if (!(fields >> host >> port >> key) || !Number(port, place.port) || place.port == 0 ||
        host.size() > net::kMaxHostBytes || !net::IsHostText(host))
        return std::nullopt;
    const auto bytes = identity::FromHex(key, net::kKeyBytes);
    if (!bytes) return std::nullopt;
    // A WebSocket door's port may follow (0: none).
    if (std::string door; fields >> door && !Number(door, place.webSocketPort)) return std::nullopt;
    place.host = host;
    place.serverKey.assign(bytes->begin(), bytes->end());
    return place;
}

}  // namespace salvo::server
