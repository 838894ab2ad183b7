/*
 * Checks coroutines that run on a component, delayed calls by name and messages by name. The
 * Waiter logs each stage it reaches, and the fixture moves the device on in ticks of 0.1 s, so the
 * log shows in which frame a wait ended. Waits follow the device's scaled time, and a routine ends
 * for good when it is stopped or its object is deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include "engine/device.hpp"
#include "recorder.hpp"

using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;
using engine::WaitUntil;

namespace {

class Waiter : public engine::Component {
  public:
    std::vector<std::string> log;
    bool flag = false;
    int targetSet = -1;

    Routine timeline() {
        log.push_back("begin");
        co_await WaitForSeconds{0.5f};
        log.push_back("after 0.5");
        co_await NextFrame{};
        log.push_back("next frame");
        // The condition is asked again on later frames and reads a member through this, so the
        // routine must not resume once the component is gone.
        co_await WaitUntil{[this] { return flag; }};
        log.push_back("flag");
    }
    void ping() { log.push_back("ping"); }
    void setTarget(int t) { targetSet = t; }
};

struct RoutineTest : ::testing::Test {
    engine::Device device{testDevice("r")};
    Waiter* waiter = nullptr;
    void SetUp() override {
        // Delayed calls and messages find methods by these registered names, which may differ from
        // the C++ ones, as SetTarget does.
        device.registry()
            .add<Waiter>("Waiter")
            .method("ping", &Waiter::ping)
            .method("SetTarget", &Waiter::setTarget);
        waiter = &device.createObject("w").addComponent<Waiter>();
    }
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) device.tick(dt);
    }
};

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenFollowsScaledTime) {
    waiter->startRoutine(waiter->timeline());
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"begin"}));
    // Four ticks make 0.4 s, short of the 0.5 s wait; the fifth completes it.
    frames(4);
    EXPECT_EQ(waiter->log.size(), 1u);
    frames(1);
    EXPECT_EQ(waiter->log.back(), "after 0.5");
    frames(1);
    EXPECT_EQ(waiter->log.back(), "next frame");
    frames(3);
    EXPECT_EQ(waiter->log.back(), "next frame");
    waiter->flag = true;
    frames(1);
    EXPECT_EQ(waiter->log.back(), "flag");
}

TEST_F(RoutineTest, PausedTimeHoldsScaledWaits) {
    waiter->startRoutine(waiter->timeline());
    device.time().timeScale = 0.0f;
    // Twenty ticks are 2 s of unscaled time, but at scale 0 the wait makes no progress.
    frames(20);
    EXPECT_EQ(waiter->log.size(), 1u);
    device.time().timeScale = 1.0f;
    frames(5);
    EXPECT_EQ(waiter->log.back(), "after 0.5");
}

TEST_F(RoutineTest, RoutinesEndWhenStoppedDeactivatedOrDestroyed) {
    waiter->startRoutine(waiter->timeline());
    waiter->stopAllRoutines();
    frames(10);
    EXPECT_EQ(waiter->log.size(), 1u);

    waiter->startRoutine(waiter->timeline());
    waiter->gameObject().setActive(false);
    // Reactivating does not bring the routine back; it ended with the deactivation.
    waiter->gameObject().setActive(true);
    frames(10);
    EXPECT_EQ(waiter->log.size(), 2u);  // a second "begin" only

    waiter->startRoutine(waiter->timeline());
    device.destroy(waiter->gameObject());
    frames(10);  // must not touch the freed component
    EXPECT_EQ(device.objectCount(), 0u);
}

TEST_F(RoutineTest, DelayedCallsFireOnceAndCanBeCancelled) {
    waiter->invoke("ping", 0.25f);
    EXPECT_TRUE(waiter->isInvoking("ping"));
    // Two ticks reach 0.2 s, below the 0.25 s delay, so the call comes in the third, at 0.3 s.
    frames(2);
    EXPECT_TRUE(waiter->log.empty());
    frames(1);
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"ping"}));
    frames(5);
    EXPECT_EQ(waiter->log.size(), 1u);
    waiter->invoke("ping", 0.1f);
    waiter->cancelInvoke("ping");
    frames(5);
    EXPECT_EQ(waiter->log.size(), 1u);
    EXPECT_FALSE(waiter->isInvoking("ping"));
}

TEST_F(RoutineTest, MessagesReachRegisteredMethodsByName) {
    // The result is the number of methods that received the message, so an unknown name gives 0
    // and no error.
    EXPECT_EQ(waiter->gameObject().sendMessage("SetTarget", 7), 1);
    EXPECT_EQ(waiter->targetSet, 7);
    EXPECT_EQ(waiter->gameObject().sendMessage("SetTarget", 2.9f), 1);
    // The float is converted to the method's int parameter by cutting off the fraction, so 2.9
    // arrives as 2.
    EXPECT_EQ(waiter->targetSet, 2);
    EXPECT_EQ(waiter->gameObject().sendMessage("NoSuchMethod"), 0);
    EXPECT_FALSE(device.callMethod(*waiter, "NoSuchMethod"));
}

}  // namespace
