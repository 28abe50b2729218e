// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/KnownServers.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// Remember and Forget run this before they touch the file, and Parse runs it on the address it
// cuts out, so what is written can be read back. A blank would end the address early, a newline
// would split its line in two and a leading '#' would make it a comment.
bool IsAddressText(std::string_view address) {
    if (address.empty() || address.size() > kMaxAddressBytes) return false;
    // The cast matters where char is signed: a byte from 0x80 up would be negative there and count
    // as a control character, so a UTF-8 name would be refused.
    for (const char c : address) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '#' || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

// Takes one line at a time off the front of `text`. A bad line is noted and passed over, so it
// does not cost the player the pins around it.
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
        // Only blanks at the end are cut. Other text after the key stays in keyText and reaches
        // FromHex with it.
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
        // Tested after the key has been parsed, so a line with a bad key does not claim the
        // address and a good line below it still counts.
        if (parsed.keys.count(address) != 0) {
            skip("a second line for an address");
            continue;
        }
        parsed.keys.emplace(std::string(address), Pin{std::move(*key), number});
    }
    return parsed;
}

namespace {

KnownServers::Check Only(KnownServers::Verdict verdict) {
    KnownServers::Check check;
    check.verdict = verdict;
    return check;
}

}  // namespace

// Only reads: after a New verdict nothing is pinned until Remember is called.
KnownServers::Check KnownServers::Look(std::string_view address,
                                       std::span<const std::uint8_t> key) const {
    const std::string where = file_.string();
    // Others may read the pins, but one who could write them could vouch for any server.
    auto read = ReadOwnFile(file_, kMaxFileBytes, S_IWGRP | S_IWOTH, where,
                            "make it writable by you alone with chmod 644");
    if (read.outcome == OwnFileText::Outcome::Missing) return Only(Verdict::New);
    if (read.outcome == OwnFileText::Outcome::Failed) {
        Check error = Only(Verdict::Error);
        error.message = "the known servers file cannot be used: " + read.error;
        return error;
    }
    const Parsed parsed = Parse(read.text);
    for (const auto& skipped : parsed.skipped) {
        spdlog::warn("KnownServers: {}: skipped {}", where, skipped);
    }
    const auto it = parsed.keys.find(address);
    if (it == parsed.keys.end()) return Only(Verdict::New);
    if (identity::SameBytes(it->second.key, key)) return Only(Verdict::Known);
    Check changed = Only(Verdict::Changed);
    changed.pinnedKey = it->second.key;
    changed.line = it->second.line;
    changed.message = "the identity of the server at " + std::string(address) +
                      " has changed: it shows " + Fingerprint(key) + ", pinned is " +
                      Fingerprint(it->second.key) + " in " + where + " line " +
                      std::to_string(it->second.line) +
                      "; if its key changed on purpose, delete that line";
    return changed;
}

// Reading, deciding and writing happen under one lock, so `change` must decide from the text it is
// given; a decision based on an earlier read could undo another process's pin.
template <class Change>
std::string KnownServers::Rewrite(std::string_view what, Change&& change) const {
    const std::string where = "KnownServers::" + std::string(what) + ": " + file_.string();
    std::error_code folderError;
    if (file_.has_parent_path())
        std::filesystem::create_directories(file_.parent_path(), folderError);
    if (folderError) return where + ": cannot create folder: " + folderError.message();
    // O_NONBLOCK keeps the open from waiting on a special file. The type is then checked on the
    // open descriptor, not on the path, which could come to name something else in between.
    FileDescriptor fd(
        ::open(file_.c_str(), O_RDWR | O_CREAT | kNoFollow | O_NONBLOCK | O_CLOEXEC, 0644));
    if (fd.Get() < 0) return SystemError(where);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return SystemError(where);
    if (!S_ISREG(info.st_mode)) return where + " is not a regular file";
    // Game processes sharing a home folder meet a server at the same moment: each reads and
    // writes the file whole while it holds the lock, so none adds a second line for it.
    while (::flock(fd.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) return SystemError(where + ": lock");
    }
    std::string text;
    char buffer[4096];
    // pread takes its own offset and leaves the descriptor's alone, so the writes below first seek
    // to where they start.
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd.Get(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SystemError(where);
        if (n == 0) break;
        // Tested before the append, so `text` never grows past kMaxFileBytes, even when the file
        // grows during the read.
        if (text.size() + static_cast<std::size_t>(n) > kMaxFileBytes)
            return where + " is too large";
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    const std::string changed = change(text);
    if (changed == text) return {};
    if (changed.size() >= text.size() && changed.compare(0, text.size(), text) == 0) {
        // Appending only: a crash half way leaves the earlier pins whole.
        if (::lseek(fd.Get(), 0, SEEK_END) < 0 || !WriteAll(fd.Get(), changed.substr(text.size())))
            return SystemError(where);
    } else if (::ftruncate(fd.Get(), 0) != 0 || ::lseek(fd.Get(), 0, SEEK_SET) < 0 ||
               !WriteAll(fd.Get(), changed)) {
        return SystemError(where);
    }
    // Closing also gives up the lock. Its result counts because some file systems report a failed
    // write only here.
    if (!fd.Close()) return SystemError(where);
    return {};
}

std::string KnownServers::Remember(std::string_view address,
                                   std::span<const std::uint8_t> key) const {
    if (!IsAddressText(address) || key.size() != identity::kPublicKeyBytes) {
        return "KnownServers::Remember: " + file_.string() + ": not an address and a key";
    }
    return Rewrite("Remember", [&](const std::string& text) {
        // Looked up again under the lock, as another process may have pinned the address since the
        // caller's Look. An existing pin stays even if its key differs from `key`, and the call
        // still succeeds.
        if (Parse(text).keys.count(address) != 0) return text;
        std::string pinned = text.empty() ? std::string(kHeader) : text;
        // A file edited by hand may lack its last newline; the new address would then run on from
        // the previous key and spoil both lines.
        if (!pinned.empty() && pinned.back() != '\n') pinned += '\n';
        return pinned + std::string(address) + " " + identity::ToHex(key) + "\n";
    });
}

std::string KnownServers::Forget(std::string_view address) const {
    if (!IsAddressText(address)) {
        return "KnownServers::Forget: " + file_.string() + ": not an address";
    }
    return Rewrite("Forget", [&](const std::string& text) {
        std::string kept;
        std::string_view rest = text;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            // The line keeps its '\n', so the kept lines join up to the same bytes as before. When
            // none is dropped, the result equals the old text and Rewrite writes nothing.
            const std::string_view line =
                rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
            rest.remove_prefix(line.size());
            // A line is dropped when it alone, parsed, pins this address.
            const auto parsed = Parse(line);
            // Parsed alone, a second line for the address is a pin as well and goes with the
            // first; left in, it would become the pin. Comments and unreadable lines yield no key
            // and stay.
            if (parsed.keys.size() == 1 && parsed.keys.begin()->first == address) continue;
            kept += line;
        }
        return kept;
    });
}

// SHA-256 gives 256 bits: 42 characters take 252 of them and the last 4 bits, padded with two
// zeros, make one more, so 43 characters follow the prefix.
std::string Fingerprint(std::span<const std::uint8_t> key) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const identity::Digest digest = identity::Sha256(key);
    std::string text = "SHA256:";
    std::uint32_t bits = 0;
    int count = 0;
    for (const std::uint8_t byte : digest) {
        // `count` is how many low bits of `bits` are still unwritten. Over three bytes it rises to
        // 8, 10 and 12 and falls back to 2, 4 and 0, so bits pushed out at the top have been
        // written already.
        bits = (bits << 8) | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            text += kAlphabet[(bits >> count) & 0x3f];
        }
    }
    if (count > 0) text += kAlphabet[(bits << (6 - count)) & 0x3f];
    return text;
}

}  // namespace salvo::store
