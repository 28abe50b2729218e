// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Render.h"

namespace salvo::testing {
namespace {

template <typename T>
std::vector<T*> Listed(const Scene& scene) {
    std::vector<T*> listed;
    for (T* component : scene.All<T>()) listed.push_back(component);
    return listed;
}

class RegistryTest : public EngineTest {};

// Components of exactly a type, in the order they came; a destroyed object's leave every list at
// the end of the frame that destroys it, all at once.
TEST_F(RegistryTest, ComponentsLeaveEveryRegistryTogetherAtTheEndOfTheirFrame) {
    SceneObject& first = scene.CreateObject("First");
    SceneObject& second = scene.CreateObject("Second", &first.transform());
    MeshRenderer& firstMesh = first.AddComponent<MeshRenderer>();
    MeshRenderer& secondMesh = second.AddComponent<MeshRenderer>();
    BoxCollider& collider = second.AddComponent<BoxCollider>();
    TextMesh& text = second.AddComponent<TextMesh>();
    EXPECT_EQ(Listed<MeshRenderer>(scene), (std::vector<MeshRenderer*>{&firstMesh, &secondMesh}));
    EXPECT_EQ(Listed<TextMesh>(scene), std::vector<TextMesh*>{&text});
    EXPECT_TRUE(scene.All<Camera>().empty());

    // Destroying the parent takes the child along, at the end of the frame.
    scene.Destroy(&first);
    EXPECT_EQ(scene.All<MeshRenderer>().size(), 2u);
    StepFrames(1);
    EXPECT_TRUE(scene.All<MeshRenderer>().empty());
    EXPECT_TRUE(scene.All<TextMesh>().empty());
    EXPECT_TRUE(scene.All<BoxCollider>().empty());
    for (const BoxCollider* live : scene.Colliders()) EXPECT_NE(live, &collider);

    // The lists keep working for what comes next.
    MeshRenderer& later = scene.CreateObject("Later").AddComponent<MeshRenderer>();
    EXPECT_EQ(Listed<MeshRenderer>(scene), std::vector<MeshRenderer*>{&later});
}

// A subscription's hooks and posted work, queued or still to come from another thread, stop the
// moment it ends; others' go on.
TEST_F(RegistryTest, EndedSubscriptionsRunNothingMore) {
    int pumps = 0;
    int posts = 0;
    int others = 0;
    Subscription service = scene.Subscribe();
    const Subscription other = scene.Subscribe();
    scene.AddPumpHook(service, [&pumps] { ++pumps; });
    scene.AddPumpHook(other, [&others] { ++others; });
    scene.Post(service, [&posts] { ++posts; });
    StepFrames(1);
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(posts, 1);

    scene.Post(service, [&posts] { ++posts; });
    const unsigned long long id = service.Id();
    service.Cancel();
    EXPECT_FALSE(scene.Live(id));
    std::thread late([&] { scene.Post([&others] { ++others; }); });
    late.join();
    StepFrames(2);
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(posts, 1) << "work queued before the end is dropped";
    EXPECT_EQ(others, 3 + 1) << "the other owner's hook ran each frame, and the plain post once";
    EXPECT_TRUE(scene.Live(other));

    // A hook may end its own subscription while it runs.
    Subscription once = scene.Subscribe();
    int ran = 0;
    scene.AddPumpHook(once, [&] {
        ++ran;
        once.Cancel();
    });
    StepFrames(3);
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace salvo::testing
