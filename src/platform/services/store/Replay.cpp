// SPDX-FileCopyrightText: 2027 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/Replay.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace salvo::store {
namespace {

// Turns a recorded game into text and back, one "key value" pair to a line. EncodeReplay writes
// the format line, the fields, the shots, an end line if there is a result, and last a checksum of
// all before it. DecodeReplay tests format and checksum first, then passes the lines between them
// to ReadLine, which fills in the Replay. Both sides share the name limit and the fleet rule, so a
// change to a key or value must be made in both.
constexpr std::string_view kMagic = "salvo-replay ";
constexpr std::string_view kCheck = "check ";
constexpr std::size_t kLongestName = 64;
constexpr std::size_t kLongestFleet = 256;
constexpr std::size_t kMostShots = 400;

// 32-bit FNV-1a, whose product is meant to wrap. The cast to unsigned char gives bytes from 0x80
// up the same hash whether or not the platform's char is signed.
uint32_t Fnv1a(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// A name is one line of printable text in the file, whatever a peer called itself.
std::string OneLine(std::string_view text, std::size_t longest) {
    std::string line;
    for (const char c : text) {
        if (line.size() == longest) break;
        // Control bytes, line breaks among them, become '?', so a name cannot start a line of its
        // own. The cast keeps bytes from 0x80 up, which a signed char would make negative and so
        // less than 0x20.
        line += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    }
    return line;
}

// The number must fill the whole text: "12x", an empty text, a leading '+' and a value too large
// for the type all fail.
template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end;
}

// Joins the digits around the dot and reads them as one integer: "12.345" becomes 12345
// milliseconds, then 12.345 seconds.
bool ReadTime(std::string_view text, double& seconds) {
    // Milliseconds as an integer: from_chars for doubles is not in every standard library here.
    int64_t millis = 0;
    const std::size_t dot = text.find('.');
    // The dot and exactly three digits must end the text, or the joined number would not be in
    // milliseconds: "1.5" would read as 15.
    if (dot == std::string_view::npos || text.size() - dot != 4) return false;
    std::string digits(text.substr(0, dot));
    digits += text.substr(dot + 1);
    if (!ReadNumber(digits, millis) || millis < 0) return false;
    seconds = static_cast<double>(millis) / 1000.0;
    return true;
}

// An empty fleet passes, which lets the blank that EncodeReplay writes for a fleet it cannot
// accept be read back.
bool IsFleet(std::string_view text) {
    return text.size() <= kLongestFleet && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ',';
           });
}

// Runs of spaces count as one. The words are views into `line`, so they are valid only as long as
// its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t begin = 0;
    while (begin < line.size()) {
        std::size_t end = line.find(' ', begin);
        if (end == std::string_view::npos) end = line.size();
        if (end > begin) words.push_back(line.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

// Takes time, side, column, row and outcome, as in "12.345 player 3 7 hit". `shot` may be partly
// filled when this fails, so the caller must drop it then.
bool ReadShot(std::string_view rest, ReplayShot& shot) {
    const std::vector<std::string_view> words = Words(rest);
    if (words.size() != 5) return false;
    if (!ReadTime(words[0], shot.time)) return false;
    if (words[1] != "player" && words[1] != "opponent") return false;
    shot.byPlayer = words[1] == "player";
    if (!ReadNumber(words[2], shot.col) || !ReadNumber(words[3], shot.row)) return false;
    if (shot.col < 1 || shot.col > 10 || shot.row < 1 || shot.row > 10) return false;
    if (words[4] != "hit" && words[4] != "miss") return false;
    shot.hit = words[4] == "hit";
    return true;
}

// Takes the result and two scores, as in "won 120 150".
bool ReadEnd(std::string_view rest, Replay& replay) {
    const std::vector<std::string_view> words = Words(rest);
    if (words.size() != 3) return false;
    if (words[0] != "won" && words[0] != "lost" && words[0] != "surrendered") return false;
    replay.result = std::string(words[0]);
    return ReadNumber(words[1], replay.score) && ReadNumber(words[2], replay.finalScore);
}

// Applies one "key value" line; false when the key is unknown or its value does not read.
bool ReadLine(std::string_view key, std::string_view value, Replay& replay, bool& ended) {
    // Fields are often stored before they are judged, so after a false return `replay` must be
    // thrown away, as DecodeReplay does. A repeated key overwrites the earlier value, except for
    // shots, which add up, and the end, which may come once.
    if (key == "game-version") {
        replay.gameVersion = OneLine(value, kLongestName);
        return !value.empty();
    }
    if (key == "kind") {
        replay.kind = std::string(value);
        return value == "computer" || value == "online" || value == "server";
    }
    if (key == "started") return ReadNumber(value, replay.startedAt);
    if (key == "seed") return ReadNumber(value, replay.seed);
    if (key == "difficulty")
        return ReadNumber(value, replay.difficulty) && replay.difficulty >= 0 &&
               replay.difficulty <= 3;
    // The comma makes the line succeed whatever the name holds, an empty one included.
    if (key == "player") return (replay.playerName = OneLine(value, kLongestName)), true;
    if (key == "opponent") return (replay.opponentName = OneLine(value, kLongestName)), true;
    if (key == "fleet-player") return IsFleet(value) && (replay.playerFleet = value, true);
    if (key == "fleet-opponent") return IsFleet(value) && (replay.opponentFleet = value, true);
    if (key == "first") {
        replay.playerFirst = value == "player";
        return value == "player" || value == "opponent";
    }
    if (key == "shot") {
        ReplayShot shot;
        // No shot may follow the end line, and a shot beyond the 400th is refused.
        if (ended || replay.shots.size() == kMostShots || !ReadShot(value, shot)) return false;
        replay.shots.push_back(shot);
        return true;
    }
    if (key == "end") return !ended && (ended = ReadEnd(value, replay));
    return false;
}

}  // namespace

int Replay::Moves() const {
    return static_cast<int>(
        std::count_if(shots.begin(), shots.end(), [](const ReplayShot& s) { return s.byPlayer; }));
}

std::string EncodeReplay(const Replay& replay) {
    std::string text;
    // Adds the space even when the value is empty. With it the first and last keys match `kMagic`
    // and `kCheck`, which DecodeReplay looks for.
    const auto line = [&text](std::string_view key, const std::string& value) {
        text += key;
        text += ' ';
        text += value;
        text += '\n';
    };
    line("salvo-replay", std::to_string(Replay::kFormatVersion));
    line("game-version", OneLine(replay.gameVersion, kLongestName));
    line("kind", replay.kind);
    line("started", std::to_string(replay.startedAt));
    line("seed", std::to_string(replay.seed));
    line("difficulty", std::to_string(replay.difficulty));
    line("player", OneLine(replay.playerName, kLongestName));
    line("opponent", OneLine(replay.opponentName, kLongestName));
    line("fleet-player", IsFleet(replay.playerFleet) ? replay.playerFleet : "");
    line("fleet-opponent", IsFleet(replay.opponentFleet) ? replay.opponentFleet : "");
    line("first", replay.playerFirst ? "player" : "opponent");
    for (const ReplayShot& shot : replay.shots) {
        // Rounds to the nearest millisecond: 1.2346 gives 1235.1, cut to 1235 and written "1.235".
        // The three-digit padding writes 12005 as "12.005", the form ReadTime demands.
        const auto millis = static_cast<int64_t>(shot.time * 1000.0 + 0.5);
        char time[32];
        std::snprintf(time, sizeof time, "%" PRId64 ".%03d", millis / 1000,
                      static_cast<int>(millis % 1000));
        line("shot", std::string(time) + (shot.byPlayer ? " player " : " opponent ") +
                         std::to_string(shot.col) + ' ' + std::to_string(shot.row) +
                         (shot.hit ? " hit" : " miss"));
    }
    // A game without a result gets no end line, and DecodeReplay does not ask for one.
    if (!replay.result.empty())
        line("end", replay.result + ' ' + std::to_string(replay.score) + ' ' +
                        std::to_string(replay.finalScore));
    char check[16];
    // The hash covers the text up to and including the line break before the check line, the same
    // span DecodeReplay hashes.
    std::snprintf(check, sizeof check, "%08x", Fnv1a(text));
    line("check", check);
    return text;
}

// Sets either `replay` or `error`: the replay is handed over only after the last test.
ReplayRead DecodeReplay(std::string_view text, std::string_view expectedGameVersion) {
    ReplayRead read;
    const auto refuse = [&read](std::string why) {
        read.error = std::move(why);
        return read;
    };
    if (!text.starts_with(kMagic)) return refuse("not a Salvo replay");
    const std::size_t firstEnd = text.find('\n');
    int format = 0;
    if (firstEnd == std::string_view::npos ||
        !ReadNumber(text.substr(kMagic.size(), firstEnd - kMagic.size()), format))
        return refuse("damaged: its first line names no format version");
    // Comes before the checksum, so a file of another format is named as such and not called
    // damaged.
    if (format != Replay::kFormatVersion)
        return refuse("written in replay format " + std::to_string(format) +
                      "; this game reads format " + std::to_string(Replay::kFormatVersion));
    // The check line is the last; anything cut off or changed before it shows as a mismatch.
    std::string_view body = text;
    while (body.ends_with('\n')) body.remove_suffix(1);
    // With trailing line breaks stripped, the last one left stands just before the check line.
    const std::size_t checkAt = body.rfind('\n');
    if (checkAt == std::string_view::npos || !body.substr(checkAt + 1).starts_with(kCheck))
        return refuse("damaged: it ends without its check line (cut short?)");
    uint32_t stored = 0;
    const std::string_view hex = body.substr(checkAt + 1 + kCheck.size());
    // The hex digits must run to the end of the line, so anything after them counts as damage.
    const auto [stop, error] = std::from_chars(hex.data(), hex.data() + hex.size(), stored, 16);
    if (error != std::errc{} || stop != hex.data() + hex.size() ||
        stored != Fnv1a(body.substr(0, checkAt + 1)))
        return refuse("damaged: its contents do not match its check line");

    Replay replay;
    bool ended = false;
    int number = 1;
    std::size_t begin = firstEnd + 1;
    while (begin < checkAt + 1) {
        const std::size_t end = body.find('\n', begin);
        const std::string_view line = body.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        // A line without a space is all key, with an empty value.
        const std::string_view value =
            space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        if (!ReadLine(key, value, replay, ended))
            return refuse("damaged: line " + std::to_string(number) + " (\"" +
                          OneLine(line.substr(0, 40), 40) + "\") does not read");
    }
    // Still empty only if no game-version line came, since ReadLine refuses an empty value.
    if (replay.gameVersion.empty()) return refuse("damaged: it names no game version");
    if (!expectedGameVersion.empty() && replay.gameVersion != expectedGameVersion)
        return refuse("recorded by Salvo " + replay.gameVersion + "; this is Salvo " +
                      std::string(expectedGameVersion));
    read.replay = std::move(replay);
    return read;
}

}  // namespace salvo::store
