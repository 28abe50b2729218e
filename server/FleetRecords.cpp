// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "FleetRecords.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/identity/Crypto.h"
#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/net/protocol/TextSafety.h"

namespace salvo::server {

// Turns room listings, room places and signed records into text and back, and reads the file of
// the fleet's keys. A writer signs its payload together with the Redis key it goes under; a reader
// opens the record first and decodes the payload only once the signature holds. The decoders take
// a number only if the whole field is one, and check sizes and ranges before a value is used.
// Encoder and decoder must agree on the order of the fields, which carry no names.
std::string EncodeListings(const std::map<std::string, std::vector<ListedRoom>>& listings) {
    std::string text;
    for (const auto& [gameVersion, rooms] : listings)
        for (const ListedRoom& room : rooms)
            text += gameVersion + '\t' + room.info.name + '\t' +
                    std::to_string(room.info.playerCount) + '\t' +
                    std::to_string(room.info.maxPlayers) + '\t' + (room.info.open ? "1" : "0") +
                    '\t' + std::to_string(room.sequence) + '\t' +
                    (room.ownerVerified ? "1" : "0") + '\n';
    return text;
}

namespace {

// The whole text must be a number that fits T: "", "5x", " 5" and "+5" all fail, and so does
// "70000" for a 16-bit port.
template <class T>
bool Number(const std::string& text, T& value) {
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    return problem == std::errc{} && end == text.data() + text.size();
}

}  // namespace

// Adds to what the map already holds, so one map can gather several servers' rooms. A line is
// either added whole or counted in skipped.
void DecodeListings(const std::string& text,
                    std::map<std::string, std::vector<ListedRoom>>& listings, int& skipped) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // "1.0", "den", "2", "4", "1", "9", "1" between tabs is an open room "den" of version 1.0
        // with 2 of 4 players, sequence 9 and a verified owner. Two tabs in a row give an empty
        // field, which keeps the later ones in place.
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        ListedRoom room;
        int open = 0;
        // Stays 0 for a line of six fields, so a room listed without the proof counts as not
        // verified.
        int verified = 0;
        // A seventh field, the owner's proof, came later: a server of the fleet not yet
        // upgraded lists its rooms without it.
        if (fields.size() == 7 && (!Number(fields[6], verified) || verified < 0 || verified > 1)) {
            ++skipped;
            continue;
        }
        // The field count comes first, as the later tests index into the fields.
        if ((fields.size() != 6 && fields.size() != 7) || fields[0].size() > net::kMaxGameVersionBytes ||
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
        room.ownerVerified = verified == 1;
        listings[fields[0]].push_back(std::move(room));
    }
}

// Splits at whitespace and gives a place only after the last field has passed, so a caller never
// sees a half-filled one. A port of 0 is refused for the room but allowed for the WebSocket door.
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

namespace {

constexpr std::string_view kSignedTag = "salvo-signed ";

// The zero byte marks where the key ends: without it key "ab" with payload "c" and key "a" with
// payload "bc" would give the same bytes to sign. Signing and checking both build the message
// here, so they cannot drift apart.
std::vector<std::uint8_t> SignedMessage(std::string_view redisKey, std::string_view payload) {
    std::vector<std::uint8_t> message(redisKey.begin(), redisKey.end());
    message.push_back(0);
    message.insert(message.end(), payload.begin(), payload.end());
    return message;
}

}  // namespace

// The payload may hold newlines of its own, as a listing does: the head is only hex and spaces, so
// the record's first newline always ends it.
std::string SignRecord(const identity::SigningKey& key, std::string_view redisKey,
                       std::string_view payload) {
    const identity::Signature signature = key.Sign(SignedMessage(redisKey, payload));
    std::string record(kSignedTag);
    record += identity::ToHex(key.Public()) + " " + identity::ToHex(signature) + "\n";
    record += payload;
    return record;
}

// Goes from cheap to costly: the shape of the head, then whether the signer is trusted, and only
// then the signature. The payload is handed out after all three.
std::optional<OpenedRecord> OpenRecord(std::string_view redisKey, std::string_view record,
                                       const std::vector<identity::PublicKey>& trusted) {
    if (record.substr(0, kSignedTag.size()) != kSignedTag) return std::nullopt;
    const auto newline = record.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    const std::string_view head = record.substr(kSignedTag.size(), newline - kSignedTag.size());
    const auto space = head.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto signer = identity::FromHex(head.substr(0, space), identity::kPublicKeyBytes);
    const auto signature = identity::FromHex(head.substr(space + 1), identity::kSignatureBytes);
    if (!signer || !signature) return std::nullopt;
    OpenedRecord opened;
    std::copy(signer->begin(), signer->end(), opened.signer.begin());
    if (std::find(trusted.begin(), trusted.end(), opened.signer) == trusted.end())
        return std::nullopt;
    const std::string_view payload = record.substr(newline + 1);
    // Checked against the key the caller read the record from, not one named in the record, so a
    // copy under another key fails.
    if (!identity::Verify(opened.signer, SignedMessage(redisKey, payload), *signature))
        return std::nullopt;
    opened.payload = std::string(payload);
    return opened;
}

// One bad line refuses the whole file, so a mistyped key is reported instead of quietly leaving a
// server out. A file of only comments and blank lines gives an empty list, not an error.
std::optional<std::vector<identity::PublicKey>> LoadFleetKeys(const std::filesystem::path& file,
                                                              std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "--fleet-keys " + file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::vector<identity::PublicKey> keys;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank lines are skipped, so the number in the error matches the line in
        // the file.
        ++number;
        // Cuts the comment before trimming, so a note may follow a key on its line.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        // The carriage return is trimmed too, so files with Windows line ends load. A non-blank
        // character was found above, so last is valid.
        const auto last = line.find_last_not_of(" \t\r");
        const auto bytes = identity::FromHex(std::string_view(line).substr(first, last - first + 1),
                                             identity::kPublicKeyBytes);
        if (!bytes) {
            error = "--fleet-keys " + file.string() + ": line " + std::to_string(number) +
                    " is not a server key (64 hex digits, as salvo-server logs its own)";
            return std::nullopt;
        }
        identity::PublicKey key{};
        std::copy(bytes->begin(), bytes->end(), key.begin());
        keys.push_back(key);
    }
    return keys;
}

}  // namespace salvo::server
