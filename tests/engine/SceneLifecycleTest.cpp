// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Random.h"

namespace salvo::testing {
namespace {

// Checks when the scene calls its components and when objects come and go, by comparing an ordered
// list of text events with the expected sequence. Components append to this list from their
// callbacks, the tests advance time with explicit steps, and whatever is not recorded, such as an
// ordinary Recorder update, leaves the last entry untouched. The list has file scope and outlives
// each scene, so the fixture clears it before a test begins. Further tests cover lookup by tag,
// name and id, templates, scene loading, the random source and log capture.
std::vector<std::string> events;

// Writes its label and the callback's name to events, so that several recorders can be told apart
// in one list. Updates are only counted, which keeps the list short and lets tests look at its
// last entry after many frames.
class Recorder : public Component {
public:
    explicit Recorder(std::string label) : label_(std::move(label)) {
        // Invoke finds the operation by this string. The stored function holds a bare this, so it
        // must not run once the component is destroyed.
        RegisterInvokable("Ping", [this] { events.push_back(label_ + ".Ping"); });
    }
    void Awake() override { events.push_back(label_ + ".Awake"); }
    void Start() override { events.push_back(label_ + ".Start"); }
    void Update() override {
        ++updates;
        // Adds a sibling from inside the update pass, on the first update only. The sibling's own
        // flag stays false, so the chain ends after one: "a" creates "a+" and no "a++" follows.
        if (spawnOnFirstUpdate && updates == 1) gameObject().AddComponent<Recorder>(label_ + "+");
    }
    void OnDestroy() override { events.push_back(label_ + ".OnDestroy"); }

    int updates = 0;
    bool spawnOnFirstUpdate = false;

private:
    std::string label_;
};

class SceneLifecycleTest : public EngineTest {
protected:
    // The base fixture is set up first, then events left by an earlier test are dropped, since the
    // tests compare the whole list.
    void SetUp() override {
        EngineTest::SetUp();
        events.clear();
    }
};

TEST_F(SceneLifecycleTest, AwakeOnAddStartBeforeFirstUpdateAndAddedComponentsStartNextFrame) {
    SceneObject& object = scene.CreateObject("a");
    Recorder& recorder = object.AddComponent<Recorder>("a");
    recorder.spawnOnFirstUpdate = true;
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake"}));

    scene.Step(kFrame);
    // "a+.Awake" comes from inside a's Update: Awake runs within AddComponent, while Start waits
    // for the next frame.
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.Start", "a+.Awake"}));
    EXPECT_EQ(recorder.updates, 1);
    // A new component goes to the end of the list, so back() is the one added during the step.
    auto* spawned = dynamic_cast<Recorder*>(object.Components().back().get());
    EXPECT_EQ(spawned->updates, 0) << "added during the frame: no Update before its Start";

    scene.Step(kFrame);
    // The spawned recorder has also been updated by now, but updates record nothing, so its Start
    // is still the last entry.
    EXPECT_EQ(events.back(), "a+.Start");
    EXPECT_EQ(spawned->updates, 1);
}

// Activity is kept per object rather than walked up on each read: every change of an ancestor's
// switch or of the parent shows at once all the way down.
TEST_F(SceneLifecycleTest, HierarchyActivityFollowsSwitchesAndReparenting) {
    SceneObject& root = scene.CreateObject("root");
    SceneObject& middle = scene.CreateObject("middle", &root.transform());
    SceneObject& leaf = scene.CreateObject("leaf", &middle.transform());
    SceneObject& other = scene.CreateObject("other");
    other.SetActive(false);
    // Captures by reference and asks the objects anew on each call, so one lambda serves after
    // every change. The order is root, middle, leaf, other.
    const auto active = [&] {
        return std::vector<bool>{root.activeInHierarchy(), middle.activeInHierarchy(),
                                 leaf.activeInHierarchy(), other.activeInHierarchy()};
    };
    EXPECT_EQ(active(), (std::vector<bool>{true, true, true, false}));
    root.SetActive(false);
    EXPECT_EQ(active(), (std::vector<bool>{false, false, false, false}));
    // Switched off while root is already off, so nothing visible changes. It shows only when root
    // comes back: middle's own switch then keeps it and leaf inactive.
    middle.SetActive(false);
    root.SetActive(true);
    EXPECT_EQ(active(), (std::vector<bool>{true, false, false, false})) << "middle is still off";
    leaf.transform().SetParent(&root.transform());
    EXPECT_EQ(active(), (std::vector<bool>{true, false, true, false})) << "moved out from under it";
    leaf.transform().SetParent(&other.transform());
    EXPECT_FALSE(leaf.activeInHierarchy()) << "moved under an inactive parent";
    other.SetActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    // Without a parent only the object's own switch counts, so turning that off is enough to make
    // leaf inactive.
    leaf.transform().SetParent(nullptr);
    leaf.SetActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
}

// An object has its own switch, activeSelf, and an effective state, activeInHierarchy, which also
// needs its ancestors to be on. Start and Update follow the effective state.
TEST_F(SceneLifecycleTest, InactiveObjectsNeitherStartNorUpdateAndParentsDecideActivity) {
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = scene.CreateObject("child", &parent.transform());
    Recorder& recorder = child.AddComponent<Recorder>("child");
    parent.SetActive(false);
    StepFrames(3);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(recorder.updates, 0);
    // Awake ran when the component was added, before the parent was switched off. The three
    // inactive frames add nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"child.Awake"}));

    parent.SetActive(true);
    scene.Step(kFrame);
    // The Start held back by inactivity is not lost: it runs in the first active frame, ahead of
    // that frame's Update.
    EXPECT_EQ(events.back(), "child.Start");
    EXPECT_EQ(recorder.updates, 1);
}

TEST_F(SceneLifecycleTest, DelayedCallOfZeroSecondsRunsInTheNextFrameNeverInsideTheCall) {
    SceneObject& object = scene.CreateObject("a");
    Recorder& recorder = object.AddComponent<Recorder>("a");
    // Gets Start out of the way, so that after the clear "a.Ping" is the only event that can
    // appear.
    scene.Step(kFrame);
    events.clear();

    recorder.Invoke("Ping", 0.0);
    EXPECT_TRUE(events.empty());
    scene.Step(kFrame);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Ping"}));
}

TEST_F(SceneLifecycleTest, DelayedCallRunsInTheFirstFrameAtOrAfterItsDelay) {
    SceneObject& object = scene.CreateObject("a");
    Recorder& recorder = object.AddComponent<Recorder>("a");
    recorder.Invoke("Ping", 2.1);
    double firedAt = -1.0;
    // Runs well past the due time and keeps the time of the first frame in which the ping is seen.
    while (scene.Clock().time < 3.0) {
        scene.Step(kFrame);
        // The ping stays the last event in later frames because updates record nothing. The
        // firedAt < 0 test is what stops those frames from overwriting the time.
        if (firedAt < 0 && !events.empty() && events.back() == "a.Ping")
            firedAt = scene.Clock().time;
    }
    // 2.1 s is 151.2 frames at 72 Hz: the call runs in frame 152.
    EXPECT_NEAR(firedAt, 152 * kFrame, 1e-9);
}

TEST_F(SceneLifecycleTest, UnknownInvokeNameLogsAndSchedulesNothing) {
    SceneObject& object = scene.CreateObject("a");
    Recorder& recorder = object.AddComponent<Recorder>("a");
    recorder.Invoke("NoSuchOperation", 0.0);
    EXPECT_TRUE(log.ContainsPrefix("Component::Invoke: no operation named \"NoSuchOperation\""));
    // A zero-second call would run in the first of these frames, so two steps suffice to show that
    // nothing was queued.
    StepFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.Start"}));
}

TEST_F(SceneLifecycleTest, PendingCallsSurviveDeactivationAndDieWithTheirComponent) {
    SceneObject& kept = scene.CreateObject("kept");
    Recorder& keptRecorder = kept.AddComponent<Recorder>("kept");
    SceneObject& doomed = scene.CreateObject("doomed");
    Recorder& doomedRecorder = doomed.AddComponent<Recorder>("doomed");
    keptRecorder.Invoke("Ping", 0.5);
    doomedRecorder.Invoke("Ping", 0.5);
    // Switched off before any frame has run, so kept is never started, yet its ping still comes
    // due.
    kept.SetActive(false);
    // The object goes at the end of the next frame, long before its ping is due at 0.5 s, and the
    // pending call must go with it.
    scene.Destroy(&doomed);
    StepSeconds(1.0);
    // An exact count also rules out a call that repeats: the second stepped here leaves room for a
    // further one after the first at 0.5 s.
    EXPECT_EQ(std::count(events.begin(), events.end(), "kept.Ping"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "doomed.Ping"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "doomed.OnDestroy"), 1);
}

TEST_F(SceneLifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameOrAfterItsDelay) {
    SceneObject& now = scene.CreateObject("now");
    now.tag = "Doomed";
    SceneObject& child = scene.CreateObject("child", &now.transform());
    child.AddComponent<Recorder>("child");
    SceneObject& later = scene.CreateObject("later");
    later.AddComponent<Recorder>("later");

    scene.Destroy(&now);
    // The delay counts from this call, at time 0. After one frame and 2.9 s the clock is near 2.91
    // s and the object is still there; another 0.2 s takes it past 3 s.
    scene.Destroy(&later, 3.0);
    EXPECT_EQ(scene.FindWithTag("Doomed"), &now) << "still there until the frame ends";
    scene.Step(kFrame);
    // From this step on the references now and child refer to destroyed objects, so the checks go
    // through lookups by tag and name instead.
    EXPECT_EQ(scene.FindWithTag("Doomed"), nullptr);
    EXPECT_EQ(scene.FindByName("child"), nullptr) << "children go with their parent";
    EXPECT_NE(scene.FindByName("later"), nullptr);
    StepSeconds(2.9);
    EXPECT_NE(scene.FindByName("later"), nullptr);
    StepSeconds(0.2);
    EXPECT_EQ(scene.FindByName("later"), nullptr);
}

TEST_F(SceneLifecycleTest, FindWithTagReturnsTheFirstActiveObjectInCreationOrder) {
    SceneObject& first = scene.CreateObject("first");
    SceneObject& second = scene.CreateObject("second");
    SceneObject& third = scene.CreateObject("third");
    // Tagged newest first: creation order still decides.
    for (SceneObject* o : {&third, &second, &first}) o->tag = "Target";
    EXPECT_EQ(scene.FindWithTag("Target"), &first);
    EXPECT_EQ(scene.FindAllWithTag("Target"), (std::vector<SceneObject*>{&first, &second, &third}));
    first.SetActive(false);
    // An inactive object keeps its tag but is passed over, so the next one in creation order is
    // returned.
    EXPECT_EQ(scene.FindWithTag("Target"), &second);
    EXPECT_EQ(scene.FindWithTag("Missing"), nullptr);
    // Tags are matched with case.
    EXPECT_EQ(scene.FindWithTag("target"), nullptr);
    EXPECT_EQ(scene.CreateObject("plain").tag, "Untagged");

    // A retagged object is found under its new tag only; the default tag is found too.
    second.tag = "Other";
    EXPECT_EQ(scene.FindWithTag("Target"), &third);
    EXPECT_EQ(scene.FindWithTag("Other"), &second);
    second.tag = kUntagged;
    EXPECT_EQ(scene.FindWithTag("Other"), nullptr);
    // "plain" has the default tag as well, but second was created earlier and so comes first.
    EXPECT_EQ(scene.FindWithTag(kUntagged), &second);

    // A destroyed object is gone from its tag at once and stays gone once freed.
    scene.Destroy(&third);
    EXPECT_EQ(scene.FindWithTag("Target"), &third) << "until the end of the frame";
    scene.Step(kFrame);
    // No candidate is left: first is inactive, second has lost the tag and third has been
    // destroyed.
    EXPECT_EQ(scene.FindWithTag("Target"), nullptr);
    SceneObject& fourth = scene.CreateObject("fourth");
    fourth.tag = "Target";
    EXPECT_EQ(scene.FindAllWithTag("Target"), std::vector<SceneObject*>{&fourth});
    first.SetActive(true);
    // Reactivation does not move an object to the back: first is still listed ahead of fourth
    // because it was created earlier.
    EXPECT_EQ(scene.FindAllWithTag("Target"), (std::vector<SceneObject*>{&first, &fourth}));
}

TEST_F(SceneLifecycleTest, DestroyedChildrenLeaveTheirParentWhoseOtherChildrenStay) {
    SceneObject& grid = scene.CreateObject("grid");
    std::vector<SceneObject*> squares;
    for (int i = 0; i < 6; ++i)
        squares.push_back(&scene.CreateObject("square" + std::to_string(i), &grid.transform()));
    scene.CreateObject("pin", &squares[2]->transform());
    // Takes the first, a middle and the last child in one frame, so removal is tried at both ends
    // of the list and inside it. Afterwards entries 0, 2 and 5 of squares dangle and must not be
    // used.
    for (int i : {0, 2, 5}) scene.Destroy(squares[i]);
    scene.Step(kFrame);
    std::vector<std::string> left;
    for (const Transform* child : grid.transform().Children()) left.push_back(child->Object().name);
    EXPECT_EQ(left, (std::vector<std::string>{"square1", "square3", "square4"}));
    EXPECT_EQ(scene.FindByName("pin"), nullptr);
    EXPECT_EQ(scene.FindById(squares[1]->Id()), squares[1]);
    // Ids are given out in creation order, and square2 was created directly after square1, so its
    // id is one higher.
    EXPECT_EQ(scene.FindById(squares[1]->Id() + 1), nullptr) << "square2 is gone";
    // The list still takes and gives children as before.
    scene.CreateObject("square6", &grid.transform());
    squares[3]->transform().SetParent(nullptr);
    left.clear();
    for (const Transform* child : grid.transform().Children()) left.push_back(child->Object().name);
    // Order is kept through both changes: square6 joins at the end and square3 leaves from the
    // middle.
    EXPECT_EQ(left, (std::vector<std::string>{"square1", "square4", "square6"}));
}

TEST_F(SceneLifecycleTest, TemplatesBuildFreshHierarchiesUnderTheGivenParent) {
    // A template is a function that builds a hierarchy and returns its root. Instantiate runs it
    // anew for each copy, so copies share no objects.
    const Template* pin = scene.RegisterTemplate("Pin", [](Scene& s) -> SceneObject& {
        SceneObject& root = s.CreateObject("Pin");
        root.transform().localPosition = {0.0f, 0.5f, 0.0f};
        s.CreateObject("Head", &root.transform());
        return root;
    });
    EXPECT_EQ(scene.FindTemplate("Pin"), pin);
    EXPECT_EQ(scene.FindTemplate("Nope"), nullptr);

    SceneObject& board = scene.CreateObject("Board");
    board.transform().localPosition = {10.0f, 0.0f, 0.0f};
    SceneObject& a = scene.Instantiate(pin, &board.transform());
    SceneObject& b = scene.Instantiate(pin, &board.transform());
    EXPECT_NE(&a, &b);
    EXPECT_NE(a.FindChild("Head"), b.FindChild("Head"));
    EXPECT_EQ(a.transform().Parent(), &board.transform());
    // The root's local position is kept and read relative to the board: (0, 0.5, 0) under a board
    // at x = 10 gives (10, 0.5, 0). Keeping the world position instead would leave x at 0.
    EXPECT_FLOAT_EQ(a.transform().GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(a.transform().GetPosition().y, 0.5f);
}

TEST_F(SceneLifecycleTest, LoadReplacesTheSceneButKeepsObjectsMarkedToSurvive) {
    SceneObject& keeper = scene.CreateObject("keeper");
    scene.CreateObject("keeperChild", &keeper.transform());
    // Marking the root is enough: its child survives the load without being marked.
    scene.DontDestroyOnLoad(keeper);
    scene.CreateObject("old");
    // Outside a frame the load is complete when the call returns, so the checks need no step.
    scene.Load([](Scene& s) { s.CreateObject("new"); });
    EXPECT_NE(scene.FindByName("keeper"), nullptr);
    EXPECT_NE(scene.FindByName("keeperChild"), nullptr);
    EXPECT_EQ(scene.FindByName("old"), nullptr);
    EXPECT_NE(scene.FindByName("new"), nullptr);
}

TEST_F(SceneLifecycleTest, LoadRequestedInsideAFrameWaitsForTheEndOfThatFrame) {
    class Loader : public Component {
    public:
        void Update() override {
            // The guard allows one request only; without it each later update would ask for
            // another load.
            if (!done) scene().Load([](Scene& s) { s.CreateObject("loaded"); });
            done = true;
            // Looks up the old object after Load has returned but inside the same Update, which
            // shows that the request was only noted.
            sawOldAfterLoad = scene().FindByName("old") != nullptr;
        }
        bool done = false;
        bool sawOldAfterLoad = false;
    };
    SceneObject& keeper = scene.CreateObject("keeper");
    // The loader must outlive the load it asks for, because the test reads its field after the
    // step.
    scene.DontDestroyOnLoad(keeper);
    Loader& loader = keeper.AddComponent<Loader>();
    scene.CreateObject("old");
    scene.Step(kFrame);
    EXPECT_TRUE(loader.sawOldAfterLoad);
    EXPECT_EQ(scene.FindByName("old"), nullptr);
    EXPECT_NE(scene.FindByName("loaded"), nullptr);
}

TEST_F(SceneLifecycleTest, PostedWorkRunsInTheNextEventPumpBeforeUpdates) {
    std::vector<std::string> order;
    class Watcher : public Component {
    public:
        explicit Watcher(std::vector<std::string>& o) : order(o) {}
        void Update() override { order.push_back("update"); }
        std::vector<std::string>& order;
    };
    scene.CreateObject("w").AddComponent<Watcher>(order);
    scene.Post([&] { order.push_back("posted"); });
    // Still empty after Post, so the work was queued rather than run inside the call.
    EXPECT_TRUE(order.empty());
    scene.Step(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "update"}));
}

// The frame order the game relies on: event pump, Starts, Updates, due delayed calls, due
// routines, end-of-frame destruction.
TEST_F(SceneLifecycleTest, AFrameRunsPumpStartsUpdatesCallsRoutinesThenDestruction) {
    class Phases : public Component {
    public:
        Phases() {
            RegisterInvokable("Call", [this] {
                events.push_back("call");
                // Destroys its own object while one of its operations is running. The object can
                // still be found right after, and its routine still gets its turn in this frame.
                scene().Destroy(&gameObject());
                events.push_back(std::string("still there after Destroy: ") +
                                 (scene().FindByName("phases") ? "yes" : "no"));
            });
        }
        void Start() override {
            events.push_back("start");
            // Both requests are made in frame 1 and fall due in frame 2: a zero-second call waits
            // for the next frame, and the routine runs at once only as far as its await.
            Invoke("Call", 0.0);
            StartRoutine(Wait());
        }
        void Update() override { events.push_back("update"); }
        void OnDestroy() override { events.push_back("destroy"); }
        Routine Wait() {
            co_await NextFrame{};
            events.push_back("routine");
        }
    };
    scene.CreateObject("phases").AddComponent<Phases>();
    const Subscription pump = scene.Subscribe();
    scene.AddPumpHook(pump, [] { events.push_back("pump"); });
    scene.Step(kFrame);
    scene.Step(kFrame);
    // Frame 1 gives pump, start and update. Frame 2 gives pump, update, the call with its lookup,
    // the routine and last the destruction.
    EXPECT_EQ(events,
              (std::vector<std::string>{"pump", "start", "update", "pump", "update", "call",
                                        "still there after Destroy: yes", "routine", "destroy"}));
    scene.Step(kFrame);
    EXPECT_EQ(events.back(), "pump") << "nothing of the destroyed object runs again";
}

// The upper bound is exclusive: Range(1, 6) yields 1 to 5, and both ends must turn up within 2000
// draws. The fixed seed makes the outcome the same on each run.
TEST(RandomTest, IntegerRangesAreHalfOpenAndSeedsRepeat) {
    Random::Seed(7);
    bool sawMin = false;
    bool sawMax = false;
    std::vector<int> first;
    for (int i = 0; i < 2000; ++i) {
        const int value = Random::Range(1, 6);
        ASSERT_GE(value, 1);
        ASSERT_LT(value, 6);
        sawMin |= value == 1;
        sawMax |= value == 5;
        if (i < 20) first.push_back(value);
    }
    EXPECT_TRUE(sawMin && sawMax);
    Random::Seed(7);
    // Must follow the reseeding directly, as any draw in between would shift the sequence compared
    // with the first 20 values.
    for (int expected : first) EXPECT_EQ(Random::Range(1, 6), expected);
    EXPECT_EQ(Random::Range(4, 4), 4) << "an empty range gives its lower bound";
}

TEST(LogTest, CaptureRecordsEveryLineWhileItLives) {
    SetLogToStderr(false);
    LogCapture outer;
    {
        // Captures nest: "one" reaches both of them, and when inner ends outer goes on recording
        // and receives "two".
        LogCapture inner;
        Log("one");
        EXPECT_TRUE(inner.Contains("one"));
    }
    Log("two");
    SetLogToStderr(true);
    EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(outer.Count("one"), 1);
}

}  // namespace
}  // namespace salvo::testing
