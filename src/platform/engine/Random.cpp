// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Random.h"

#include <mutex>

#include "platform/engine/Scene.h"

namespace salvo {

std::mt19937_64& Random::ProcessEngine() {
    static std::mt19937_64 engine(std::random_device{}());
    return engine;
}

std::uint64_t Random::SceneSeed() {
    // Scenes built on different threads share this one generator, so their draws take turns.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return ProcessEngine()();
}

std::mt19937_64& Random::Engine() {
    if (Scene* scene = Scene::Current()) return scene->RandomEngine();
    return ProcessEngine();
}

// Reseeds only the generator in use now. Called before a scene is built, it fixes that scene's
// seed too; called inside one, it leaves the process's generator alone.
void Random::Seed(uint64_t seed) { Engine().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range consumes no draw, so the sequence does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one: Range(0, 6) draws 0 to 5.
    std::uniform_int_distribution<int> draw(minInclusive, maxExclusive - 1);
    return draw(Engine());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> draw(minInclusive, maxInclusive);
    return draw(Engine());
}

}  // namespace salvo
