// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace salvo::store {

// The keys of the servers a player has met, pinned per address on first use as ssh's
// known_hosts does: a line "<host>:<port> <64 hex digits>" each, '#' starts a comment. A server
// that later shows another key is refused until its line is removed, by hand or by Forget (the
// identity screen's button).
class KnownServers {
public:
    static constexpr std::string_view kFileName = "known_servers";

    enum class Verdict {
        Known,    // the pinned key
        New,      // no key pinned for the address yet
        Changed,  // another key is pinned: refuse
        Error,    // the file could not be read: refuse
    };

    struct Check {
        Verdict verdict = Verdict::Error;
        // For Changed and Error: one line for the player, naming the file.
        std::string message;
        // For Changed: the key pinned and the number of its line in the file.
        std::vector<std::uint8_t> pinnedKey;
        std::size_t line = 0;
    };

    struct Pin {
        std::vector<std::uint8_t> key;
        std::size_t line = 0;
        bool operator==(const Pin&) const = default;
    };

    struct Parsed {
        std::map<std::string, Pin, std::less<>> keys;
        // One text per line that was skipped, with its number; never the line itself.
        std::vector<std::string> skipped;
    };

    explicit KnownServers(std::filesystem::path file) : file_(std::move(file)) {}

    [[nodiscard]] const std::filesystem::path& File() const { return file_; }

    // Reads the file afresh, so that a line removed by hand counts at once.
    [[nodiscard]] Check Look(std::string_view address, std::span<const std::uint8_t> key) const;
    // Pins `key` for `address` unless the file holds a pin for it already (another process
    // met the server at the same moment); "" on success, else the reason.
    [[nodiscard]] std::string Remember(std::string_view address,
                                       std::span<const std::uint8_t> key) const;
    // Removes every line pinning `address`, keeping the rest of the file as it was; "" on
    // success (also when there was none), else the reason.
    [[nodiscard]] std::string Forget(std::string_view address) const;

    // The first line for an address holds; later ones for it are skipped.
    [[nodiscard]] static Parsed Parse(std::string_view text);

private:
    // Runs `change` on the file's text under an exclusive lock and writes back what it returns
    // (nothing when it returns the text unchanged); "" on success, else the reason.
    template <class Change>
    [[nodiscard]] std::string Rewrite(std::string_view what, Change&& change) const;

    std::filesystem::path file_;
};

// A key as ssh shows one: "SHA256:" and the unpadded base64 of its SHA-256 digest.
[[nodiscard]] std::string Fingerprint(std::span<const std::uint8_t> key);

}  // namespace salvo::store
