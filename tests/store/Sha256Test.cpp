/*
 * Compares Sha256 digests, written as lowercase hex, with known values, both for whole messages
 * and for one long message fed in pieces.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/services/store/Sha256.h"

namespace salvo::store {
namespace {

// Writes the high four bits of a byte first, so 0xba becomes "ba".
std::string Hex(const Sha256::Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : digest) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xf]);
    }
    return text;
}

struct Vector {
    std::string message;
    const char* digest;
};

// The FIPS 180-4 examples, plus lengths either side of the padding boundary.
TEST(Sha256Test, MatchesPublishedDigests) {
    // Padding adds at least 9 bytes to a message: 55 + 9 = 64 just fills one block, while the
    // 56-byte and 64-byte messages spill into a second.
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const auto& vector : vectors) {
        EXPECT_EQ(Hex(Sha256::Of(vector.message)), vector.digest)
            << "message of " << vector.message.size() << " bytes";
    }
}

TEST(Sha256Test, PiecewiseFeedingMatchesOneMillionA) {
    Sha256 hash;
    // 997 is not a multiple of the 64-byte block, so pieces keep ending at different offsets
    // within a block. After 1003 full pieces (999,991 bytes) the last one is 9 bytes.
    const std::string piece(997, 'a');
    std::size_t fed = 0;
    while (fed < 1000000) {
        const auto take = std::min(piece.size(), 1000000 - fed);
        hash.Update(std::string_view(piece).substr(0, take));
        fed += take;
    }
    EXPECT_EQ(Hex(hash.Finish()),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace salvo::store
