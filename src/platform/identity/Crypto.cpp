// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/identity/Crypto.h"

#include <sodium.h>

#include <cstdlib>

namespace salvo::identity {
namespace {

// sodium_init is safe to call from any thread, any number of times.
void EnsureSodium() {
    if (sodium_init() < 0) {
        // Only when the kernel has no random source: nothing in the program could be trusted.
        std::abort();
    }
}

}  // namespace

SigningKey::SigningKey(const Seed& seed) {
    EnsureSodium();
    // The same seed always yields the same pair. The seed remains the caller's to wipe, as
    // Generate does.
    crypto_sign_seed_keypair(public_.data(), secret_.data(), seed.data());
}

// A plain memset on a dying object may be optimized away; sodium_memzero is not.
SigningKey::~SigningKey() { sodium_memzero(secret_.data(), secret_.size()); }

std::shared_ptr<const SigningKey> SigningKey::Generate() {
    Seed seed{};
    FillRandom(seed);
    auto key = std::make_shared<const SigningKey>(seed);
    // The seed alone is enough to rebuild the secret key, so the stack copy mustn't linger.
    sodium_memzero(seed.data(), seed.size());
    return key;
}

Signature SigningKey::Sign(std::span<const std::uint8_t> message) const {
    Signature signature{};
    // The length output is null because a signature has a fixed size. The constructor has already
    // initialized the library.
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret_.data());
    return signature;
}

bool Verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
            std::span<const std::uint8_t> signature) {
    // libsodium takes bare pointers and reads 32 and 64 bytes from them, so a shorter span would
    // be read past its end. A wrong size counts as a failed check.
    if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes) return false;
    EnsureSodium();
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                       publicKey.data()) == 0;
}

Digest Sha256(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
    EnsureSodium();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // The two spans are hashed as one run of bytes with no mark between them: "ab" and "c" give
    // the digest of "a" and "bc". Callers that need the split to matter must encode it themselves.
    crypto_hash_sha256_update(&state, first.data(), first.size());
    crypto_hash_sha256_update(&state, second.data(), second.size());
    Digest digest{};
    crypto_hash_sha256_final(&state, digest.data());
    return digest;
}

Digest HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
    EnsureSodium();
    crypto_auth_hmacsha256_state state;
    // This streaming form accepts a key of any length.
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, message.data(), message.size());
    Digest digest{};
    crypto_auth_hmacsha256_final(&state, digest.data());
    return digest;
}

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // A size mismatch returns at once, so the timing hides only the contents, not the lengths.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

void FillRandom(std::span<std::uint8_t> bytes) {
    EnsureSodium();
    randombytes_buf(bytes.data(), bytes.size());
}

Nonce RandomNonce() {
    Nonce nonce{};
    FillRandom(nonce);
    return nonce;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
    // sodium_bin2hex also writes a closing zero, hence the extra character that is dropped
    // afterwards. Two bytes need five characters and leave four.
    std::string text(2 * bytes.size() + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
    text.pop_back();
    return text;
}

std::optional<std::vector<std::uint8_t>> FromHex(std::string_view text, std::size_t bytes) {
    if (text.size() != 2 * bytes) return std::nullopt;
    for (const char c : text) {
        // sodium_hex2bin would accept capitals too; refusing them leaves a single spelling for
        // each value.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    std::vector<std::uint8_t> out(bytes);
    std::size_t written = 0;
    if (sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &written,
                       nullptr) != 0 ||
        written != bytes) {
        return std::nullopt;
    }
    return out;
}

}  // namespace salvo::identity
