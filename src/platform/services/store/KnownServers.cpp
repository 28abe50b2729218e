// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/KnownServers.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/identity/Crypto.h"
#include "platform/services/store/OwnFile.h"

namespace salvo::store {
namespace {

// Thousands of servers' lines; a file past this is not ours.
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr std::size_t kMaxAddressBytes = 300;
constexpr std::string_view kHeader =
    "# Keys of the Salvo servers met so far, pinned on first use. Delete a server's line if it\n"
    "# has changed its key on purpose.\n";

bool IsAddressText(std::string_view address) {
    if (address.empty() || address.size() > kMaxAddressBytes) return false;
    for (const char c : address) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '#' || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

KnownServers::Parsed KnownServers::Parse(std::string_view text) {
    Parsed parsed;
    std::size_t number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        line.remove_prefix(first);
        const auto space = line.find_first_of(" \t");
        auto skip = [&](std::string_view why) {
            parsed.skipped.push_back("line " + std::to_string(number) + ": " + std::string(why));
        };
        const auto keyStart =
            space == std::string_view::npos ? space : line.find_first_not_of(" \t", space);
        if (keyStart == std::string_view::npos) {
            skip("no key after the address");
            continue;
        }
        const std::string_view address = line.substr(0, space);
        std::string_view keyText = line.substr(keyStart);
        if (const auto trailing = keyText.find_last_not_of(" \t");
            trailing != std::string_view::npos) {
            keyText = keyText.substr(0, trailing + 1);
        }
        if (!IsAddressText(address)) {
            skip("not a server address");
            continue;
        }
        auto key = identity::FromHex(keyText, identity::kPublicKeyBytes);
        if (!key) {
            skip("not a key of 64 lower-case hex digits");
            continue;
        }
        if (parsed.keys.count(address) != 0) {
            skip("a second line for an address");
            continue;
        }
        parsed.keys.emplace(std::string(address), std::move(*key));
    }
    return parsed;
}

KnownServers::Check KnownServers::Look(std::string_view address,
                                       std::span<const std::uint8_t> key) const {
    const std::string where = file_.string();
    // Others may read the pins, but one who could write them could vouch for any server.
    auto read = ReadOwnFile(file_, kMaxFileBytes, S_IWGRP | S_IWOTH, where,
                            "make it writable by you alone with chmod 644");
    if (read.outcome == OwnFileText::Outcome::Missing) return {Verdict::New, {}};
    if (read.outcome == OwnFileText::Outcome::Failed) {
        return {Verdict::Error, "the known servers file cannot be used: " + read.error};
    }
    const Parsed parsed = Parse(read.text);
    for (const auto& skipped : parsed.skipped) {
        spdlog::warn("KnownServers: {}: skipped {}", where, skipped);
    }
    const auto it = parsed.keys.find(address);
    if (it == parsed.keys.end()) return {Verdict::New, {}};
    if (identity::SameBytes(it->second, key)) return {Verdict::Known, {}};
    return {Verdict::Changed, "the server at " + std::string(address) +
                                  " shows another key than the one pinned for it in " + where +
                                  "; if its key changed on purpose, delete its line there"};
}

std::string KnownServers::Remember(std::string_view address,
                                   std::span<const std::uint8_t> key) const {
    const std::string where = "KnownServers::Remember: " + file_.string();
    if (!IsAddressText(address) || key.size() != identity::kPublicKeyBytes) {
        return where + ": not an address and a key";
    }
    std::error_code folderError;
    if (file_.has_parent_path())
        std::filesystem::create_directories(file_.parent_path(), folderError);
    if (folderError) return where + ": cannot create folder: " + folderError.message();
    FileDescriptor fd(::open(
        file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | kNoFollow | O_NONBLOCK | O_CLOEXEC, 0644));
    if (fd.Get() < 0) return SystemError(where);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return SystemError(where);
    if (!S_ISREG(info.st_mode)) return where + " is not a regular file";
    std::string text = info.st_size == 0 ? std::string(kHeader) : std::string();
    // One write of the whole line, so two processes pinning at once never interleave.
    text += std::string(address) + " " + identity::ToHex(key) + "\n";
    if (!WriteAll(fd.Get(), text)) return SystemError(where);
    if (!fd.Close()) return SystemError(where);
    return {};
}

}  // namespace salvo::store
