#pragma once

#include <cstdint>
#include <random>

namespace salvo {

// The one shared pseudo-random generator of the game. Integer ranges are half-open, as the game's
// rules assume: Range(1, 3) gives 1 or 2.
class Random {
public:
    static void Seed(uint64_t seed);
    [[nodiscard]] static int Range(int minInclusive, int maxExclusive);
    [[nodiscard]] static float Range(float minInclusive, float maxInclusive);
    [[nodiscard]] static std::mt19937_64& Engine();
};

}  // namespace salvo
