// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "app/Config.h"

#include <toml++/toml.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/net/protocol/ProtocolLimits.h"
#include "platform/net/protocol/TextSafety.h"

namespace salvo {

namespace {

// Bounds for a timeout other than 0, which NetworkTimeoutMs lets through on its own.
constexpr long long kMinNetworkTimeoutMs = 200;
constexpr long long kMaxNetworkTimeoutMs = 120000;
// Kept small: network delay counts this many times over in game time, and a peer's shots must
// still reach it more than 2 game seconds apart.
constexpr double kMaxTimeScale = 8.0;

// With HOME unset or empty the result is the current directory, which makes the paths built on it
// relative.
std::string HomeDir() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : ".";
}

// A variable that is set but empty counts as unset. With XDG_CONFIG_HOME missing and HOME at
// /home/player, the fallback ".config" gives /home/player/.config.
std::string XdgDir(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
    return HomeDir() + "/" + fallbackUnderHome;
}

std::string Quoted(const std::string& key) { return "'" + key + "'"; }

// One key of the file: how to read it into the settings.
using Reader =
    std::function<std::optional<std::string>(const toml::node&, const std::string& key, Settings&)>;

// Returns the same optional type as a Reader, so that a reader can hand it straight back as its
// own refusal.
std::optional<std::string> WrongType(const std::string& key, const char* wanted) {
    return Quoted(key) + " must be " + wanted;
}

// Makes a reader for one string field, given as a pointer to member so that a row in Readers can
// pair any such field with its check. Type and check come before the assignment, so a refused
// value leaves the field as it was.
Reader StringSetting(std::string Settings::*field,
                     std::optional<std::string> (*check)(const std::string&)) {
    // The captures are copies because the reader lives on in the static map long after this call
    // has returned.
    return [field, check](const toml::node& node, const std::string& key,
                          Settings& settings) -> std::optional<std::string> {
        const auto* value = node.as_string();
        if (!value) return WrongType(key, "a string");
        if (auto refused = check(value->get())) return Quoted(key) + ": " + *refused;
        settings.*field = value->get();
        return std::nullopt;
    };
}

// TOML integers are 64-bit, so the check sees the full value before it is narrowed. The cast
// relies on that check to keep the value within int, as the three used in Readers do; a new one
// must set bounds as well.
Reader IntSetting(int Settings::*field, std::optional<std::string> (*check)(long long)) {
    return [field, check](const toml::node& node, const std::string& key,
                          Settings& settings) -> std::optional<std::string> {
        const auto* value = node.as_integer();
        if (!value) return WrongType(key, "an integer");
        if (auto refused = check(value->get())) return Quoted(key) + ": " + *refused;
        settings.*field = static_cast<int>(value->get());
        return std::nullopt;
    };
}

// TOML integers are signed, so a seed from the file reaches at most 9223372036854775807, while
// --seed takes the whole unsigned range.
std::optional<std::string> ReadSeed(const toml::node& node, const std::string& key,
                                    Settings& settings) {
    const auto* value = node.as_integer();
    if (!value) return WrongType(key, "an integer");
    if (value->get() < 0) return Quoted(key) + ": must not be negative";
    settings.seed = static_cast<uint64_t>(value->get());
    return std::nullopt;
}

// Not a StringSetting because it sets two fields: the address, and the mark that a server was
// named.
std::optional<std::string> ReadServer(const toml::node& node, const std::string& key,
                                      Settings& settings) {
    const auto* value = node.as_string();
    if (!value) return WrongType(key, "a string");
    if (auto refused = SettingChecks::ServerAddress(value->get()))
        return Quoted(key) + ": " + *refused;
    settings.serverAddress = value->get();
    settings.serverConfigured = true;
    return std::nullopt;
}

// Takes only a TOML boolean; 1 or "true" in quotes is a wrong type.
Reader BoolSetting(bool Settings::*field) {
    return [field](const toml::node& node, const std::string& key,
                   Settings& settings) -> std::optional<std::string> {
        const auto* value = node.as_boolean();
        if (!value) return WrongType(key, "true or false");
        settings.*field = value->get();
        return std::nullopt;
    };
}

// A volume from 0 (muted) to 1, written as 0, 1 or a fraction between them.
Reader VolumeSetting(float AudioMix::*field) {
    return [field](const toml::node& node, const std::string& key,
                   Settings& settings) -> std::optional<std::string> {
        // Accepts integers and floats alike, so a volume may be written 1 or 1.0.
        if (!node.is_number()) return WrongType(key, "a number from 0 to 1");
        // The fallback of -1 lies outside the range, so a value that cannot be read as a double is
        // refused by the next test.
        const double value = node.value<double>().value_or(-1.0);
        // Written as a negated range because TOML allows nan: every comparison with it is false,
        // so it is refused here, whereas "value < 0 || value > 1" would let it in.
        if (!(value >= 0.0 && value <= 1.0))
            return Quoted(key) + ": must be from 0 to 1 (got " + std::to_string(value) + ")";
        settings.audioMix.*field = static_cast<float>(value);
        return std::nullopt;
    };
}

// Built on the first call and shared from then on. The keys are full dotted paths, so
// speech_volume under [sound] is found as "sound.speech_volume". A new setting needs a row here,
// or ApplyTable reports its key as unknown.
const std::map<std::string, Reader>& Readers() {
    static const std::map<std::string, Reader> readers = {
        {"server", ReadServer},
        {"network_timeout_ms",
         IntSetting(&Settings::networkTimeoutMs, SettingChecks::NetworkTimeoutMs)},
        {"player", StringSetting(&Settings::playerName, SettingChecks::PlayerName)},
        {"data_dir", StringSetting(&Settings::dataDir, SettingChecks::NonEmptyPath)},
        {"probe_url", StringSetting(&Settings::probeUrl, SettingChecks::ProbeUrl)},
        {"ca_file", StringSetting(&Settings::caFile, SettingChecks::ExistingFile)},
        {"seed", ReadSeed},
        {"headless", BoolSetting(&Settings::headless)},
        {"captions", BoolSetting(&Settings::captions)},
        {"chat", BoolSetting(&Settings::chat)},
        {"sound.speech_volume", VolumeSetting(&AudioMix::speech)},
        {"sound.effects_volume", VolumeSetting(&AudioMix::effects)},
        {"sound.music_volume", VolumeSetting(&AudioMix::music)},
        {"sound.headphones", BoolSetting(&Settings::headphones)},
        {"selfplay.target", IntSetting(&Settings::selfPlayTarget, SettingChecks::SelfPlayTarget)},
        {"selfplay.difficulty",
         IntSetting(&Settings::selfPlayDifficulty, SettingChecks::Difficulty)},
    };
    return readers;
}

// Walks the tables depth first; the first bad key stops the walk, so nothing after it counts.
std::optional<std::string> ApplyTable(const toml::table& table, const std::string& prefix,
                                      Settings& settings) {
    // toml++ keeps a table sorted by key, so with two bad keys the one reported need not be the
    // first in the file.
    for (const auto& [name, node] : table) {
        const std::string key = prefix + std::string(name.str());
        if (const auto* inner = node.as_table()) {
            // The table's name becomes the prefix for the keys inside it: "sound" gives "sound."
            // and then "sound.music_volume". Only keys that hold values are looked up, not the
            // tables themselves.
            if (auto error = ApplyTable(*inner, key + ".", settings)) return error;
            continue;
        }
        const auto reader = Readers().find(key);
        // An unknown key is an error, not skipped, so that a misspelt setting does not go
        // unnoticed.
        if (reader == Readers().end()) return "unknown key " + Quoted(key);
        if (auto error = reader->second(node, key, settings)) return error;
    }
    return std::nullopt;
}

}  // namespace

// The base that the configuration file and then the command line are laid over. It fills in a
// server address without touching serverConfigured, so the default does not pass for a server the
// user chose.
Settings DefaultSettings() {
    Settings settings;
    settings.serverAddress = "127.0.0.1:" + std::to_string(net::kDefaultPort);
    settings.dataDir = XdgDir("XDG_DATA_HOME", ".local/share") + "/salvo";
    settings.probeUrl = "https://www.example.com/";
    return settings;
}

std::string Config::ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config") + "/salvo"; }

// Only builds the path and does not look whether the file exists; --config shows it in its help.
// With HOME at /home/player and no XDG_CONFIG_HOME it is /home/player/.config/salvo/salvo.toml.
std::string Config::DefaultPath() { return ConfigDir() + "/salvo.toml"; }

// Returns nothing on success and a message on failure. A missing file is a failure only when
// required is set; otherwise the settings stand. Every refusal here comes before Parse, the one
// step that writes to the settings.
std::optional<std::string> Config::Load(const std::string& path, bool required,
                                        Settings& settings) {
    // Passing an error_code keeps the filesystem calls from throwing; a path that cannot be
    // examined is then treated as missing.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (!required) return std::nullopt;
        return path + ": no such configuration file";
    }
    // A folder reads as an empty file and a device such as /dev/zero never ends.
    if (!std::filesystem::is_regular_file(path, error))
        return path + ": not a regular file, so not a configuration file";
    constexpr std::uintmax_t kMaxConfigBytes = 1 << 20;
    // On failure file_size returns the largest value of its type, so a file whose size cannot be
    // read is refused here too. Exactly 1048576 bytes still passes.
    if (std::filesystem::file_size(path, error) > kMaxConfigBytes)
        return path + ": larger than 1 MiB, which no configuration file is";
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // Tests file and not text: inserting an empty buffer sets the fail bit on text, so testing
    // that would refuse an empty file, which is a valid configuration with no keys. A file that
    // could not be opened has already failed by now.
    if (!file) return path + ": cannot read the configuration file";
    return Parse(text.str(), path, settings);
}

// Works in two stages, syntax first and then keys and values. The origin is used only to label
// messages; nothing is read from it.
std::optional<std::string> Config::Parse(const std::string& text, const std::string& origin,
                                         Settings& settings) {
    toml::table table;
    try {
        table = toml::parse(text, origin);
    } catch (const toml::parse_error& failure) {
        const auto& where = failure.source().begin;
        // The parser's description may quote the offending text, control characters and all.
        return origin + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) +
               ": " + net::EscapeForLog(failure.description());
    }
    // Applied to a copy so that a bad file changes nothing.
    Settings updated = settings;
    // The empty prefix leaves top-level keys bare, such as "server".
    if (auto error = ApplyTable(table, "", updated)) return origin + ": " + *error;
    settings = updated;
    return std::nullopt;
}

namespace SettingChecks {

// Splits at the last colon, so in "::1:7777" the host part is "::1", and the colons left in it
// give it away as IPv6.
std::optional<std::string> ServerAddress(const std::string& value) {
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return "must be host:port (got \"" + net::EscapeForLog(value) + "\")";
    // The network library speaks IPv4 only: an IPv6 literal would pass here and fail later.
    const std::string host = value.substr(0, colon);
    // front() needs a non-empty host, which the colon == 0 test above ensures.
    if (host.front() == '[' || host.find(':') != std::string::npos)
        return "must name an IPv4 address or a host name, not an IPv6 address (got \"" +
               net::EscapeForLog(value) + "\")";
    const std::string port = value.substr(colon + 1);
    // At most five digits reach stol, so it cannot throw. "99999" passes here and fails the range
    // test below.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return "port must be a number from 1 to 65535 (got \"" + net::EscapeForLog(port) + "\")";
    const long number = std::stol(port);
    if (number < 1 || number > 65535)
        return "port must be a number from 1 to 65535 (got \"" + port + "\")";
    return std::nullopt;
}

// Also used for --spectate, so a room's PIN or name has to pass this rule as well.
std::optional<std::string> PlayerName(const std::string& value) {
    if (value.empty()) return "must not be empty";
    // The same rule the server applies to the names it is sent.
    if (const auto problem = net::NameProblem(value))
        return "is not a usable name (" + *problem + "): \"" + net::EscapeForLog(value) + "\"";
    return std::nullopt;
}

std::optional<std::string> ProbeUrl(const std::string& value) {
    // Schemes are case-insensitive: HTTPS:// is as good as https://.
    std::string scheme = value.substr(0, 8);
    // tolower is undefined for negative values, which a plain char may hold for bytes above 127,
    // hence the cast to unsigned char first.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "https://" || value.size() <= 8)
        return "must be an https:// address (got \"" + net::EscapeForLog(value) + "\")";
    return std::nullopt;
}

std::optional<std::string> Difficulty(long long value) {
    if (value < 1 || value > 3) return "must be 1, 2 or 3 (got " + std::to_string(value) + ")";
    return std::nullopt;
}

// The upper limit also guarantees that the value fits the int it is stored in.
std::optional<std::string> SelfPlayTarget(long long value) {
    if (value < 1 || value > 1000000)
        return "must be from 1 to 1000000 (got " + std::to_string(value) + ")";
    return std::nullopt;
}

// A folder is refused as well as a missing path. The content is not looked at.
std::optional<std::string> ExistingFile(const std::string& value) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(value, error)) return "no such file \"" + value + "\"";
    return std::nullopt;
}

// 0 skips the range: 0, 200 and 120000 pass, while 199 and 120001 are refused.
std::optional<std::string> NetworkTimeoutMs(long long value) {
    if (value != 0 && (value < kMinNetworkTimeoutMs || value > kMaxNetworkTimeoutMs))
        return "must be 0 or from " + std::to_string(kMinNetworkTimeoutMs) + " to " +
               std::to_string(kMaxNetworkTimeoutMs) + " (got " + std::to_string(value) + ")";
    return std::nullopt;
}

std::optional<std::string> TimeScale(double value) {
    // Negated for the same reason as in VolumeSetting: a NaN fails both comparisons and so is
    // refused.
    if (!(value >= 1.0 && value <= kMaxTimeScale))
        return "must be from 1 to " + std::to_string(static_cast<int>(kMaxTimeScale)) + " (got " +
               std::to_string(value) + ")";
    return std::nullopt;
}

// Does not ask whether the path exists, unlike ExistingFile, so a data folder that is not there
// yet is accepted.
std::optional<std::string> NonEmptyPath(const std::string& value) {
    if (value.empty()) return "must not be empty";
    return std::nullopt;
}

}  // namespace SettingChecks

}  // namespace salvo
