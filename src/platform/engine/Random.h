// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <random>

namespace salvo {

// The shared pseudo-random generator of the game: the current scene's, or the process's when no
// scene is current. Integer ranges are half-open, as the game's rules assume: Range(1, 3) gives
// 1 or 2.
class Random {
public:
    static void Seed(uint64_t seed);
    [[nodiscard]] static int Range(int minInclusive, int maxExclusive);
    [[nodiscard]] static float Range(float minInclusive, float maxInclusive);
    [[nodiscard]] static std::mt19937_64& Engine();
    // A seed for a new scene, drawn from the process's generator; safe from any thread.
    [[nodiscard]] static std::uint64_t SceneSeed();

private:
    // The process's generator, for code that runs outside any scene.
    [[nodiscard]] static std::mt19937_64& ProcessEngine();
};

}  // namespace salvo
