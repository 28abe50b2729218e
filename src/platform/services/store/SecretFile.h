// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace salvo::identity {
class SigningKey;
}

namespace salvo::store {

// 32 random bytes kept as hex in a file only its owner can read: the seed of a player's or a
// server's signing key, or the secret an older client used as its identity. The value is never
// part of an error text; never log or show it.
class SecretFile {
public:
    // The player's signing key, in the config dir.
    static constexpr std::string_view kPlayerKeyFileName = "identity.key";
    // The secret of older clients, read (never made) to move its name to the key.
    static constexpr std::string_view kLegacyFileName = "secret";
    // salvo-server's own key, in its data dir.
    static constexpr std::string_view kServerKeyFileName = "server.key";

    // Loads the value from `file`, or creates it there on first run (mode 0600). A file that
    // group or others may read, or that holds no valid value, is refused with an error.
    [[nodiscard]] static SecretFile LoadOrCreate(const std::filesystem::path& file);
    // Loads the value if the file exists; a missing file is no error and gives no value.
    [[nodiscard]] static SecretFile LoadExisting(const std::filesystem::path& file);
    // The value a file's text holds: 64 lower-case hex digits and an optional line end.
    [[nodiscard]] static std::optional<std::string> Parse(std::string_view text);

    [[nodiscard]] bool IsValid() const { return error_.empty() && !value_.empty(); }
    // "SecretFile::Operation: ..." when no value could be had, else "".
    [[nodiscard]] const std::string& Error() const { return error_; }
    // True when this call made the file.
    [[nodiscard]] bool WasCreated() const { return created_; }
    // The value itself, as its 64 hex digits.
    [[nodiscard]] const std::string& Value() const { return value_; }
    // The signing key whose seed the value is; null when there is no value.
    [[nodiscard]] std::shared_ptr<const identity::SigningKey> SigningKey() const;

private:
    enum class LoadOutcome { Loaded, Missing, Exists, Failed };

    [[nodiscard]] LoadOutcome Load(const std::filesystem::path& file);
    [[nodiscard]] LoadOutcome Create(const std::filesystem::path& file);

    std::string value_;
    std::string error_;
    bool created_ = false;
};

}  // namespace salvo::store
