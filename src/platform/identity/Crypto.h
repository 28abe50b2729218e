// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace salvo::identity {

inline constexpr std::size_t kPublicKeyBytes = 32;
inline constexpr std::size_t kSeedBytes = 32;
inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::size_t kNonceBytes = 32;
inline constexpr std::size_t kDigestBytes = 32;

using PublicKey = std::array<std::uint8_t, kPublicKeyBytes>;
using Seed = std::array<std::uint8_t, kSeedBytes>;
using Signature = std::array<std::uint8_t, kSignatureBytes>;
using Nonce = std::array<std::uint8_t, kNonceBytes>;
using Digest = std::array<std::uint8_t, kDigestBytes>;

// An Ed25519 key pair. The private half never leaves this object and is wiped with it.
class SigningKey {
public:
    explicit SigningKey(const Seed& seed);
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // A key from fresh random bytes, for a process that keeps none.
    [[nodiscard]] static std::shared_ptr<const SigningKey> Generate();

    [[nodiscard]] const PublicKey& Public() const { return public_; }
    [[nodiscard]] Signature Sign(std::span<const std::uint8_t> message) const;

private:
    PublicKey public_{};
    std::array<std::uint8_t, 64> secret_{};
};

[[nodiscard]] bool Verify(std::span<const std::uint8_t> publicKey,
                          std::span<const std::uint8_t> message,
                          std::span<const std::uint8_t> signature);

[[nodiscard]] Digest Sha256(std::span<const std::uint8_t> first,
                            std::span<const std::uint8_t> second = {});
[[nodiscard]] Digest HmacSha256(std::span<const std::uint8_t> key,
                                std::span<const std::uint8_t> message);
// Equal sizes and bytes, in a time that does not depend on where they differ.
[[nodiscard]] bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
void FillRandom(std::span<std::uint8_t> bytes);
[[nodiscard]] Nonce RandomNonce();

[[nodiscard]] std::string ToHex(std::span<const std::uint8_t> bytes);
// Lower-case hex of exactly `bytes` bytes, else nothing.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> FromHex(std::string_view text,
                                                               std::size_t bytes);

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace salvo::identity
