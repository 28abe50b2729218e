// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Render.h"
#include "platform/engine/ScenePool.h"

namespace salvo::testing {
namespace {

// Blocks of many sizes, small and large, live side by side without overlapping; a freed block
// serves the next request of its size, and what is written in one never shows in another.
TEST(ScenePoolTest, LiveBlocksNeverOverlapAndFreedOnesServeTheirSizeAgain) {
    ScenePool pool;
    struct Block {
        std::uint8_t* at;
        std::size_t bytes;
    };
    std::vector<Block> live;
    for (std::size_t i = 0; i < 600; ++i) {
        const std::size_t bytes = 1 + (i * 37) % 1500;  // past the largest pooled size too
        auto* at = static_cast<std::uint8_t*>(pool.Allocate(bytes));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % ScenePool::kAlignment, 0u);
        std::memset(at, static_cast<int>(i % 251), bytes);
        live.push_back({at, bytes});
    }
    // Every other block goes back, and the same sizes are asked for again.
    std::vector<Block> kept;
    std::vector<std::uint8_t*> freed;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (i % 2 == 0) {
            kept.push_back(live[i]);
            continue;
        }
        pool.Free(live[i].at, live[i].bytes);
        freed.push_back(live[i].at);
    }
    std::size_t reused = 0;
    for (std::size_t i = 1; i < live.size(); i += 2) {
        auto* at = static_cast<std::uint8_t*>(pool.Allocate(live[i].bytes));
        std::memset(at, 0xEE, live[i].bytes);
        if (std::find(freed.begin(), freed.end(), at) != freed.end()) ++reused;
        kept.push_back({at, live[i].bytes});
    }
    EXPECT_GT(reused, live.size() / 4) << "freed small blocks are taken again";
    for (std::size_t k = 0; k < live.size() / 2; ++k) {
        const std::size_t i = k * 2;
        for (std::size_t b = 0; b < kept[k].bytes; ++b)
            ASSERT_EQ(kept[k].at[b], i % 251) << "block " << i << " was overwritten";
    }
    // Large blocks are the caller's to give back; small ones go with the pool.
    for (const Block& block : kept) pool.Free(block.at, block.bytes);
}

// Game after game destroys and rebuilds the same grids: the scene's memory stays where the
// first game put it.
TEST(ScenePoolTest, RebuildingTheSameObjectsEveryGameTakesNoMoreMemory) {
    Scene scene;
    auto buildGrid = [&scene] {
        SceneObject& grid = scene.CreateObject("Grid");
        for (int i = 0; i < 100; ++i) {
            SceneObject& square = scene.CreateObject("EnemySquare", &grid.transform());
            square.AddComponent<MeshRenderer>();
            square.AddComponent<BoxCollider>();
            for (const char* child : {"HitPin", "MissedPin", "ExplosionParticle"})
                scene.CreateObject(child, &square.transform()).AddComponent<MeshRenderer>();
        }
        return &grid;
    };
    SceneObject* grid = buildGrid();
    scene.Step(kFrameSeconds);
    scene.Destroy(grid);
    scene.Step(kFrameSeconds);
    const std::size_t afterFirstGame = scene.Pool().ReservedBytes();
    ASSERT_GT(afterFirstGame, 0u);
    for (int game = 0; game < 20; ++game) {
        grid = buildGrid();
        scene.Step(kFrameSeconds);
        scene.Destroy(grid);
        scene.Step(kFrameSeconds);
    }
    EXPECT_EQ(scene.Pool().ReservedBytes(), afterFirstGame);
    EXPECT_TRUE(scene.All<MeshRenderer>().empty());
    EXPECT_TRUE(scene.Colliders().empty());
}

#if defined(__SANITIZE_ADDRESS__)
// The pool keeps freed memory, but the address sanitizer still sees a use of a destroyed
// component, as it would with the process allocator.
TEST(ScenePoolDeathTest, ADestroyedComponentsMemoryIsPoisoned) {
    EXPECT_DEATH(
        {
            Scene scene;
            SceneObject& object = scene.CreateObject("Doomed");
            MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
            scene.Destroy(&object);
            scene.Step(kFrameSeconds);
            volatile bool enabled = renderer.enabled;
            (void)enabled;
        },
        "use-after-poison");
}
#endif

}  // namespace
}  // namespace salvo::testing
