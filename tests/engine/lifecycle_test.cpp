/*
 * Pins down the order in which a device calls its components and what can still be reached while
 * objects are inactive or being destroyed. Several tests attach Recorder components that write
 * "label.step" lines into one shared Journal, then compare the whole sequence after a tick. A
 * component added to an active object gets awake and onEnable at once, while start waits for the
 * next tick; destruction is only marked at first and carried out by a later tick. The last tests
 * cover state kept per device and the flag for types that handle trigger stays.
 */
#include <utility>

#include <gtest/gtest.h>

#include "engine/device.hpp"
#include "recorder.hpp"

using engine::Device;
using engine::GameObject;
using engine::Ref;

namespace {

struct LifecycleTest : ::testing::Test {
    Journal journal;  // outlives the device, whose teardown still reports
    Device device{testDevice("test")};
    // On an active object the awake and onEnable lines are in the journal before this returns, so
    // tests clear it when they care only about the frame that follows.
    Recorder& make(const std::string& label, engine::Transform* parent = nullptr) {
        GameObject& o = device.createObject(label, parent);
        return o.addComponent<Recorder>(journal, label);
    }
};

TEST_F(LifecycleTest, StepsRunInEngineOrderAndEveryUpdateBeforeAnyLateUpdate) {
    make("a");
    make("b");
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"a.awake", "a.onEnable", "b.awake", "b.onEnable"}));
    journal.clear();
    device.tick(0.016f);
    // Every start comes before the first update, so an update may rely on the start of components
    // created before the tick.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update",
                                                       "a.lateUpdate", "b.lateUpdate"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndRefsReadAsGone) {
    Recorder& r = make("a");
    Ref<GameObject> ref(r.gameObject());
    Ref<Recorder> compRef(r);
    device.tick(0.016f);
    journal.clear();
    device.destroy(r.gameObject());
    ASSERT_TRUE(ref);  // still there until the frame ends
    EXPECT_TRUE(ref->isBeingDestroyed());
    // Name lookup skips the object as soon as it is marked, although a Ref still reaches it.
    EXPECT_EQ(device.find("a"), nullptr);
    device.tick(0.016f);
    // No update lines: a marked object gets no further frame steps in the tick that removes it.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a.onDisable", "a.onDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    EXPECT_TRUE(compRef.isGone());
    EXPECT_EQ(device.objectCount(), 0u);
}

// Lookups are remembered per object, misses too: what is added or destroyed later is seen.
TEST_F(LifecycleTest, ComponentLookupsFollowComponentsAddedAndDestroyed) {
    struct Marker : engine::Component {};
    // Derives from Marker so that a lookup by the base type has to find it as well.
    struct LateMarker : Marker {};
    Recorder& r = make("a");
    GameObject& o = r.gameObject();
    // This miss is remembered. Adding a component must drop the remembered answer, or the next
    // lookup would still return null.
    EXPECT_EQ(o.getComponent<Marker>(), nullptr);
    auto& late = o.addComponent<LateMarker>();
    EXPECT_EQ(o.getComponent<Marker>(), &late);
    EXPECT_EQ(o.getComponent<LateMarker>(), &late);
    EXPECT_EQ(o.getComponent<Recorder>(), &r);
    // Destroys one component and not its object, so the Recorder beside it must still be found
    // afterwards.
    device.destroy(late);
    device.tick(0.016f);
    EXPECT_EQ(o.getComponent<Marker>(), nullptr);
    EXPECT_EQ(o.getComponent<LateMarker>(), nullptr);
    EXPECT_EQ(o.getComponent<Recorder>(), &r);
}

// The device calls only the frame steps a type has, also when a base between it and Component
// gave them.
TEST_F(LifecycleTest, FrameStepsInheritedFromABaseStillRun) {
    struct Counting : engine::Component {
        int updates = 0;
        int lateUpdates = 0;
        void update() override { ++updates; }
        void lateUpdate() override { ++lateUpdates; }
    };
    // Overrides nothing itself; its steps come from Counting, so looking only at the most derived
    // class would miss them.
    struct Derived : Counting {};
    GameObject& o = device.createObject("o");
    auto& direct = o.addComponent<Counting>();
    auto& inherited = o.addComponent<Derived>();
    device.tick(0.016f);
    device.tick(0.016f);
    EXPECT_EQ(direct.updates, 2);
    EXPECT_EQ(inherited.updates, 2);
    EXPECT_EQ(inherited.lateUpdates, 2);
}

// The device keeps lists of the components with each step; destroying some and adding others
// keeps every step in creation order, and one added during a step runs from the next frame.
TEST_F(LifecycleTest, StepsKeepCreationOrderThroughDestructionsAndAdditions) {
    // Has no update, so it appears only among the late updates, in its creation place between a
    // and c.
    struct LateOnly : engine::Component {
        Journal* journal = nullptr;
        void lateUpdate() override { journal->add("late", "lateUpdate"); }
    };
    struct Spawner : engine::Component {
        LifecycleTest* test = nullptr;
        bool spawned = false;
        void update() override {
            // exchange returns the old value and stores true, so the object is made in the first
            // update only.
            if (!std::exchange(spawned, true)) test->make("spawned");
        }
    };
    make("a");
    Recorder& b = make("b");
    device.createObject("l").addComponent<LateOnly>().journal = &journal;
    make("c");
    device.tick(0.016f);
    device.destroy(b.gameObject());
    device.tick(0.016f);
    device.createObject("s").addComponent<Spawner>().test = this;
    make("d");
    journal.clear();
    device.tick(0.016f);
    // Creation order is now a, l, c, s, d. The spawner runs between c and d, so the new object's
    // awake and onEnable appear there, but its start and updates wait for the next tick.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"d.start", "a.update", "c.update", "spawned.awake",
                                        "spawned.onEnable", "d.update", "a.lateUpdate",
                                        "late.lateUpdate", "c.lateUpdate", "d.lateUpdate"}));
    journal.clear();
    device.tick(0.016f);
    // The spawned object starts before any update and then takes the last place in both steps,
    // since it was created last.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"spawned.start", "a.update", "c.update", "d.update",
                                        "spawned.update", "a.lateUpdate", "late.lateUpdate",
                                        "c.lateUpdate", "d.lateUpdate", "spawned.lateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildrenAndDeactivationStopsTicks) {
    Recorder& parent = make("p");
    Recorder& child = make("c", &parent.transform());
    Ref<Recorder> childRef(child);
    device.tick(0.016f);
    journal.clear();
    parent.gameObject().setActive(false);
    // A child under an inactive parent counts as inactive while its own flag stays set, so it
    // comes back when the parent does.
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    EXPECT_TRUE(child.gameObject().activeSelf());
    device.tick(0.016f);
    // One tick has passed since the deactivation, and the absence of update lines shows that it
    // skipped both objects.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"p.onDisable", "c.onDisable"}));
    journal.clear();
    parent.gameObject().setActive(true);
    // Only the parent is destroyed here; the child's Ref and the object count show that the child
    // went with it.
    device.destroy(parent.gameObject());
    device.tick(0.016f);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(device.objectCount(), 0u);
}

TEST_F(LifecycleTest, InactiveObjectsAwakeOnlyWhenFirstActivated) {
    GameObject& o = device.createObject("late");
    // Deactivated before the component is added, because adding to an active object would call
    // awake immediately.
    o.setActive(false);
    o.addComponent<Recorder>(journal, "late");
    EXPECT_TRUE(journal.lines.empty());
    o.setActive(true);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"late.awake", "late.onEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentsStartOnTheFirstFrameTheyAreEnabled) {
    Recorder& r = make("a");
    // Disabled before the first tick, so start has not run yet; it stays owed until the component
    // is enabled.
    r.setEnabled(false);
    device.tick(0.016f);
    journal.clear();
    device.tick(0.016f);
    EXPECT_TRUE(journal.lines.empty());
    r.setEnabled(true);
    device.tick(0.016f);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"a.onEnable", "a.start", "a.update", "a.lateUpdate"}));
}

TEST_F(LifecycleTest, LookupsByTypeNameAndTag) {
    Recorder& root = make("root");
    // Carries no Recorder, so lookups from it have to go further down to the leaf.
    GameObject& mid = device.createObject("mid", &root.transform());
    Recorder& leaf = make("leaf", &mid.transform());
    leaf.gameObject().setTag("Player");
    // The search begins with the object itself, so the root finds its own component before the
    // leaf's.
    EXPECT_EQ(root.gameObject().getComponentInChildren<Recorder>(), &root);
    EXPECT_EQ(mid.getComponentInChildren<Recorder>(), &leaf);
    EXPECT_EQ(leaf.gameObject().getComponentInParent<Recorder>(), &leaf);
    EXPECT_EQ(root.gameObject().getComponentsInChildren<Recorder>().size(), 2u);
    EXPECT_EQ(device.find("/root/mid/leaf"), &leaf.gameObject());
    EXPECT_EQ(device.find("mid/leaf"), &leaf.gameObject());
    // A leading slash anchors the path at a root object, and mid is not one; without the slash,
    // "mid/leaf" matches below root.
    EXPECT_EQ(device.find("/mid"), nullptr);
    EXPECT_EQ(device.findWithTag("Player"), &leaf.gameObject());
    EXPECT_EQ(device.findObjectsOfType<Recorder>().size(), 2u);
    // Only the middle object is switched off, yet the leaf below it disappears from lookups by
    // name and by tag.
    mid.setActive(false);
    EXPECT_EQ(device.find("leaf"), nullptr);
    EXPECT_EQ(device.findWithTag("Player"), nullptr);
}

TEST_F(LifecycleTest, ATimeScaleOfZeroStillTicksFramesWithZeroDeltaTime) {
    make("a");
    device.time().timeScale = 0.0f;
    device.tick(0.5f);
    device.tick(0.5f);
    EXPECT_EQ(device.time().frameCount, 2);
    EXPECT_EQ(device.time().deltaTime, 0.0f);
    EXPECT_EQ(device.time().time, 0.0);
    // Two ticks of 0.5 s add up to 1 s of unscaled time, while scaled time stays at 0.
    EXPECT_DOUBLE_EQ(device.time().unscaledTime, 1.0);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "a.update"), 2);
}

TEST(PerDeviceState, EachDeviceHasItsOwnCopy) {
    struct Counter {
        int value = 0;
    };
    Device a{testDevice("a")};
    Device b{testDevice("b")};
    a.state<Counter>().value = 5;
    // state() creates the value on first use, so the second device reads a fresh 0 and not the 5
    // stored in the first.
    EXPECT_EQ(b.state<Counter>().value, 0);
    EXPECT_EQ(a.state<Counter>().value, 5);
    // The same seed gives the same draws on both devices.
    EXPECT_EQ(a.random().range(0, 1000000), b.random().range(0, 1000000));
}

}  // namespace

namespace {

struct Quiet : engine::Component {};
struct Listens : engine::Component {
    void onTriggerStay(engine::Component&) override {}
};
// Inherits the handler without overriding it, so the mark must follow inherited overrides too.
struct ListensByBirth : Listens {};

// Whether a component hears trigger stays follows its type, however it was made.
TEST(ComponentHandlers, OnlyTypesThatOverrideTheStayHandlerAreMarkedAsHandlingStays) {
    Device device{testDevice("test")};
    device.registry().add<Quiet>("Quiet");
    device.registry().add<ListensByBirth>("ListensByBirth");
    GameObject& o = device.createObject("o");
    EXPECT_FALSE(o.addComponent<Quiet>().handlesTriggerStay());
    EXPECT_TRUE(o.addComponent<Listens>().handlesTriggerStay());
    EXPECT_TRUE(o.addComponent<ListensByBirth>().handlesTriggerStay());
    // The registry creates components by name without addComponent, so the mark has to be right on
    // that path as well.
    EXPECT_FALSE(device.registry().find("Quiet")->create()->handlesTriggerStay());
    EXPECT_TRUE(device.registry().find("ListensByBirth")->create()->handlesTriggerStay());
}

}  // namespace
