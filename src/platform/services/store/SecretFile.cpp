// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/services/store/SecretFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/identity/Crypto.h"
#include "platform/services/store/OwnFile.h"
#include "platform/services/store/SecureRandom.h"

namespace salvo::store {

namespace {

constexpr std::size_t kSecretBytes = 32;
// Enough for the secret and a line end; more means the file is something else.
constexpr std::size_t kMaxFileBytes = 256;

}  // namespace

SecretFile SecretFile::LoadOrCreate(const std::filesystem::path& file) {
    SecretFile secret;
    if (secret.Load(file) == LoadOutcome::Missing && secret.Create(file) == LoadOutcome::Exists) {
        // Another process created the file between our look and our link: use its value.
        (void)secret.Load(file);
    }
    return secret;
}

SecretFile SecretFile::LoadExisting(const std::filesystem::path& file) {
    SecretFile secret;
    (void)secret.Load(file);
    return secret;
}

std::optional<std::string> SecretFile::Parse(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (!identity::FromHex(text, kSecretBytes)) return std::nullopt;
    return std::string(text);
}

std::shared_ptr<const identity::SigningKey> SecretFile::SigningKey() const {
    if (!IsValid()) return nullptr;
    const auto bytes = identity::FromHex(value_, kSecretBytes);
    if (!bytes) return nullptr;
    identity::Seed seed{};
    std::copy(bytes->begin(), bytes->end(), seed.begin());
    return std::make_shared<const identity::SigningKey>(seed);
}

SecretFile::LoadOutcome SecretFile::Load(const std::filesystem::path& file) {
    // Refused rather than quietly fixed: whoever could read it may already hold the secret.
    auto read =
        ReadOwnFile(file, kMaxFileBytes, S_IRWXG | S_IRWXO, "SecretFile::Load: " + file.string(),
                    "delete it to get a new secret, or make it private with chmod 600");
    if (read.outcome == OwnFileText::Outcome::Missing) return LoadOutcome::Missing;
    if (read.outcome == OwnFileText::Outcome::Failed) {
        error_ = std::move(read.error);
        return LoadOutcome::Failed;
    }
    auto text = Parse(read.text);
    if (!text) {
        error_ = "SecretFile::Load: " + file.string() +
                 " does not hold a valid secret; delete it to get a new one";
        return LoadOutcome::Failed;
    }
    value_ = std::move(*text);
    return LoadOutcome::Loaded;
}

SecretFile::LoadOutcome SecretFile::Create(const std::filesystem::path& file) {
    const std::string where = "SecretFile::Create: " + file.string();
    std::error_code folderError;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), folderError);
    if (folderError) {
        error_ = where + ": cannot create folder: " + folderError.message();
        return LoadOutcome::Failed;
    }
    std::array<std::uint8_t, kSecretBytes> bytes{};
    std::array<std::uint8_t, 8> tag{};
    if (auto reason = SecureRandom::Fill(bytes); !reason.empty()) {
        error_ = where + ": " + reason;
        return LoadOutcome::Failed;
    }
    if (auto reason = SecureRandom::Fill(tag); !reason.empty()) {
        error_ = where + ": " + reason;
        return LoadOutcome::Failed;
    }
    const std::string secret = identity::ToHex(bytes);
    // Written in full under a private name first, then linked into place, which fails if the
    // file exists: a crash never leaves a half-written secret, and a racing process never
    // overwrites one.
    auto temporary = file;
    temporary += ".new-" + identity::ToHex(tag);
    FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | kNoFollow | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
        error_ = SystemError(where);
        return LoadOutcome::Failed;
    }
    // The umask may have taken bits away; the file must be exactly 0600.
    const bool written = ::fchmod(fd.Get(), 0600) == 0 && WriteAll(fd.Get(), secret + "\n") &&
                         ::fsync(fd.Get()) == 0;
    const bool closed = fd.Close();
    if (!written || !closed) {
        error_ = SystemError(where);
        ::unlink(temporary.c_str());
        return LoadOutcome::Failed;
    }
#ifdef __EMSCRIPTEN__
    // A browser's file system has no hard links, and the page is its only writer: a file that
    // is not there now is not made by anyone else before the rename.
    bool linked = false;
    int linkErrno = EEXIST;
    if (::access(file.c_str(), F_OK) != 0) {
        linked = ::rename(temporary.c_str(), file.c_str()) == 0;
        linkErrno = errno;
    }
#else
    const bool linked = ::link(temporary.c_str(), file.c_str()) == 0;
    const int linkErrno = errno;
#endif
    ::unlink(temporary.c_str());
    if (!linked) {
        if (linkErrno == EEXIST) return LoadOutcome::Exists;
        errno = linkErrno;
        error_ = SystemError(where);
        return LoadOutcome::Failed;
    }
    value_ = secret;
    created_ = true;
    return LoadOutcome::Loaded;
}

}  // namespace salvo::store
