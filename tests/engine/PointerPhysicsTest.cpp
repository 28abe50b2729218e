// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"

namespace salvo::testing {
namespace {

// Checks ray casts, pointer events and collision reports on small scenes of box colliders. The
// pointer tests build their targets with a helper whose trigger callbacks append to one shared
// list, set a ray, and step the scene, which is when the callbacks run. Comparing the whole list
// then checks both which events arrived and their order.
class PointerPhysicsTest : public EngineTest {
protected:
    // The collider gives the ray something to hit and the trigger carries the callbacks. They
    // capture the name by value because they run in later frames, when the caller's temporary
    // string is gone.
    SceneObject& Button(const std::string& name, glm::vec3 position) {
        SceneObject& object = scene.CreateObject(name);
        object.transform().localPosition = position;
        object.AddComponent<BoxCollider>();
        PointerTrigger& trigger = object.AddComponent<PointerTrigger>();
        trigger.onPointerEnter = [this, name] { events.push_back("enter " + name); };
        trigger.onPointerExit = [this, name] { events.push_back("exit " + name); };
        trigger.onPointerClick = [this, name] { events.push_back("click " + name); };
        return object;
    }
    std::vector<std::string> events;
};

TEST_F(PointerPhysicsTest, RaycastFindsTheNearestActiveColliderThroughRotationAndScale) {
    SceneObject& near = scene.CreateObject("near");
    near.transform().localPosition = {0.0f, 0.0f, 5.0f};
    near.AddComponent<BoxCollider>();
    SceneObject& far = scene.CreateObject("far");
    far.transform().localPosition = {0.0f, 0.0f, 10.0f};
    far.transform().localScale = {4.0f, 4.0f, 1.0f};
    far.transform().SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
    far.AddComponent<BoxCollider>();

    auto hit = scene.PhysicsWorld().Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &near);
    // The box is one unit deep around z = 5, so its front face lies at 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);

    near.SetActive(false);
    // Scaled to 4 by 4 and turned 45 degrees, the far box reaches 2.83 along x at y = 0. Without
    // the scale it would reach only 0.71 and this ray would miss.
    hit = scene.PhysicsWorld().Raycast({1.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit) << "the scaled, turned box still covers x = 1.5";
    EXPECT_EQ(hit->object, &far);
    EXPECT_FALSE(scene.PhysicsWorld().Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}));
}

TEST_F(PointerPhysicsTest, PointerEnterExitAndClickReachTheBindingsInTheEventPump) {
    Button("a", {0.0f, 0.0f, 5.0f});
    Button("b", {3.0f, 0.0f, 5.0f});
    scene.Pointer().SetRay({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    scene.Pointer().Click();
    EXPECT_TRUE(events.empty()) << "dispatch waits for the frame";
    scene.Step(kFrame);
    // Moving from one button to the other in a single frame must report the exit before the enter.
    scene.Pointer().SetRay({3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    scene.Step(kFrame);
    scene.Pointer().ClearRay();
    scene.Step(kFrame);
    EXPECT_EQ(events,
              (std::vector<std::string>{"enter a", "click a", "exit a", "enter b", "exit b"}));
}

TEST_F(PointerPhysicsTest, ADisabledTriggerReceivesNothingAndStillBlocksTheRay) {
    SceneObject& front = Button("front", {0.0f, 0.0f, 5.0f});
    Button("back", {0.0f, 0.0f, 8.0f});
    front.GetComponent<PointerTrigger>()->enabled = false;
    scene.Pointer().SetRay({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    scene.Pointer().Click();
    scene.Step(kFrame);
    // An empty list covers both buttons: the front one is disabled, and the back one lies behind
    // it on the same ray.
    EXPECT_TRUE(events.empty());
}

TEST_F(PointerPhysicsTest, AimAtPointsAtAnObjectFromThePlayersSide) {
    SceneObject& target = Button("target", {2.0f, 1.0f, 4.0f});
    // This one sits straight ahead on the z axis, so a ray that ignored the target's offset could
    // hit it instead.
    Button("other", {0.0f, 0.0f, 4.0f});
    scene.Pointer().AimAt(target);
    scene.Pointer().Click();
    scene.Step(kFrame);
    EXPECT_EQ(events, (std::vector<std::string>{"enter target", "click target"}));
}

TEST_F(PointerPhysicsTest, AFallingBodyReportsItsContactWithTheGroundOnce) {
    class Listener : public Component {
    public:
        void OnCollisionEnter(const Collision& collision) override {
            // Recording a tag per call lets the test count the contacts as well as identify the
            // other object.
            hits.push_back(collision.other->tag);
        }
        std::vector<std::string> hits;
    };
    SceneObject& ground = scene.CreateObject("ground");
    ground.tag = "Ground";
    ground.transform().localScale = {20.0f, 1.0f, 20.0f};
    ground.AddComponent<BoxCollider>();
    SceneObject& ship = scene.CreateObject("ship");
    ship.transform().localPosition = {0.0f, 3.0f, 0.0f};
    ship.AddComponent<BoxCollider>();
    Rigidbody& body = ship.AddComponent<Rigidbody>();
    Listener& listener = ship.AddComponent<Listener>();

    // The body has not been switched to dynamic yet, so this second must leave it at its starting
    // height.
    StepSeconds(1.0);
    EXPECT_TRUE(listener.hits.empty()) << "kinematic bodies stay put";
    EXPECT_FLOAT_EQ(ship.transform().GetPosition().y, 3.0f);

    body.isKinematic = false;
    StepSeconds(3.0);
    // A single entry after three seconds shows that continued contact is not reported again as a
    // new one.
    EXPECT_EQ(listener.hits, (std::vector<std::string>{"Ground"}));
    EXPECT_LT(ship.transform().GetPosition().y, 3.0f);
    // The ground's top is at 0.5 and the ship's half height is 0.5, so its centre rests near 1.0.
    // A centre at or below 0.5 would mean it had sunk in.
    EXPECT_GT(ship.transform().GetPosition().y, 0.5f) << "it rests on the ground";
}

}  // namespace
}  // namespace salvo::testing
