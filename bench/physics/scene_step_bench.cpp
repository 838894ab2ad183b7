// One physics frame of a full match as scene components: seven fighters (an active ragdoll of
// 15 muscles, a lock-on trigger sphere and two hand triggers each) and 283 minions (kinematic
// trigger capsules and spheres) moving every frame, with a component on each fighter and minion
// receiving its contacts. Measures the device frame, which runs exactly one physics step.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <glm/gtc/constants.hpp>

#include "engine/device.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"

#include "match_scenario.hpp"

namespace {

using namespace physics;

using namespace physics::bench;

// Stands in for the game's fighter and minion components: it only counts.
class ContactCounter : public engine::Component {
  public:
    // Enter, stay and exit all add to one number, so an overlap that lasts goes on counting with
    // each stay callback.
    long contacts = 0;
    void onTriggerEnter(engine::Component&) override { ++contacts; }
    void onTriggerStay(engine::Component&) override { ++contacts; }
    void onTriggerExit(engine::Component&) override { ++contacts; }
};

// Fighters and minions share this type, but frame() reads radius and phase for minions only. The
// object belongs to the device; the pointer does not own it.
struct Mover {
    engine::GameObject* object;
    glm::vec3 centre;
    float radius;
    float phase;
};

// The null sink discards log output, so writing it does not weigh on the frame time, and the fixed
// seed keeps runs alike.
engine::DeviceSettings quietDevice() {
    engine::DeviceSettings s;
    s.name = "bench";
    s.seed = 1;
    s.logger =
        std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
    return s;
}

class SceneMatch {
  public:
    SceneMatch() : device_(quietDevice()) {
        PhysicsSystem& physics = installPhysics(device_);
        // The same seven layers as kFighterLayer + i; these bounds must follow the constants when
        // the number of fighters or their first layer changes.
        for (int layer = 15; layer <= 21; ++layer) physics.setLayerCollision(layer, layer, false);
        engine::GameObject& ground = device_.createObject("ground");
        ground.transform().setPosition({0, -0.5f, 0});
        // Full size here, not half extents: 40 by 1 by 40 around y = -0.5, the same ground as in
        // physics_step_bench.cpp with its top at y = 0.
        ground.addComponent<BoxCollider>().setSize({2 * kArena + 10, 1, 2 * kArena + 10});
        for (int i = 0; i < kFighters; ++i) addFighter(i);
        for (int i = 0; i < kMinions; ++i) addMinion(i);
    }

    void frame() {
        // The paths are those of physics_step_bench.cpp, so the two results can be set side by
        // side: the difference is what the scene layer adds. Only the roots are moved here, and
        // the tick comes last so that physics sees the new transforms.
        time_ += kStep;
        for (const Mover& f : fighters_) {
            f.object->transform().setPositionAndRotation(
                f.centre + glm::vec3{std::sin(time_), 0, std::cos(0.7f * time_)} * 3.0f,
                glm::angleAxis(time_, glm::vec3{0, 1, 0}));
        }
        for (const Mover& m : minions_) {
            const float a = m.phase + time_;
            m.object->transform().setPosition(m.centre +
                                              m.radius * glm::vec3{std::cos(a), 0, std::sin(a)});
        }
        device_.tick(kStep);
    }

    // Searches the whole device for counters, on fighter roots, hands and minions alike, so it is
    // called outside the timed loop.
    [[nodiscard]] long contacts() const {
        long total = 0;
        for (const ContactCounter* c : device_.findObjectsOfType<ContactCounter>()) {
            total += c->contacts;
        }
        return total;
    }

  private:
    void addFighter(int i) {
        const float angle = glm::two_pi<float>() * static_cast<float>(i) / kFighters;
        engine::GameObject& root = device_.createObject("fighter" + std::to_string(i));
        root.setLayer(kFighterLayer + i);
        root.setTag("Player");
        root.transform().setPosition(glm::vec3{std::cos(angle), 0, std::sin(angle)} *
                                     (0.5f * kArena));
        // The object stays inactive while its components are added and set up, so that they start
        // together with the kinematic flag, radius and trigger flag already in place. The puppet,
        // the hands and the minions are built the same way.
        root.setActive(false);
        root.addComponent<Rigidbody>().setIsKinematic(true);
        auto& lockOn = root.addComponent<SphereCollider>();
        lockOn.setRadius(i == 0 ? 2.0f : 7.0f);  // a human's volume, then bots'
        lockOn.setIsTrigger(true);
        root.addComponent<ContactCounter>();
        root.setActive(true);

        // A child of the root, so moving the root in frame() carries the puppet's transform along.
        engine::GameObject& puppet = device_.createObject("Ragdoll", &root.transform());
        puppet.setLayer(kFighterLayer + i);
        puppet.setActive(false);
        // The fighter's 15 muscles: the skeleton's, chest aside.
        puppet.addComponent<RagdollController>().setMuscleBones(
            {"hips", "thigh.L", "shin.L", "foot.L", "thigh.R", "shin.R", "foot.R", "spine", "head",
             "upperArm.L", "forearm.L", "hand.L", "upperArm.R", "forearm.R", "hand.R"});
        puppet.setActive(true);
        auto* ragdoll = puppet.getComponent<RagdollController>();
        // Mode and pin weights are set once the puppet is active, and the muscles are looked up
        // after that as well.
        ragdoll->setMode(kFighterRagdoll);
        ragdoll->setPinWeightAll(kFighterPinWeight);
        for (const char* bone : {"hand.L", "hand.R"}) {
            const int m = ragdoll->muscleIndex(bone);
            // A bone without a muscle is skipped without a message; the fighter would then have
            // fewer triggers and the contacts counter would drop.
            if (m < 0) continue;
            // Parented to the muscle's own object, so the trigger follows the simulated hand and
            // not the fighter's root.
            engine::GameObject& hand = device_.createObject(
                "Hand", &ragdoll->muscle(static_cast<std::size_t>(m)).object->transform());
            hand.setLayer(kFighterLayer + i);
            hand.setActive(false);
            auto& trigger = hand.addComponent<SphereCollider>();
            trigger.setRadius(0.15f);
            trigger.setIsTrigger(true);
            hand.addComponent<ContactCounter>();
            hand.setActive(true);
        }
        // The centre is read back from the transform and becomes the fixed point the fighter sways
        // around, up to 3 units along each axis. The zeros fill radius and phase, which fighters
        // do not use.
        fighters_.push_back({&root, root.transform().position(), 0.0f, 0.0f});
    }

    void addMinion(int i) {
        // A fixed scatter over the arena, each minion circling its own point.
        const float u = std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
        // The same factors as in physics_step_bench.cpp, so both benchmarks scatter the minions
        // alike. Minion 2 gets u = 0.236 and v = 0.510: centre x = -7.92, z = 0.29, circle radius
        // 1.52.
        const float v = std::fmod(static_cast<float>(i) * 0.754878f, 1.0f);
        Mover m;
        m.centre = {(2 * u - 1) * kArena, 0.5f, (2 * v - 1) * kArena};
        m.radius = 0.5f + 2.0f * v;
        m.phase = 6.0f * u;
        engine::GameObject& minion = device_.createObject("minion" + std::to_string(i));
        minion.setLayer(kMinionLayer);
        minion.setTag("Minion");
        minion.transform().setPosition(m.centre);
        minion.setActive(false);
        minion.addComponent<Rigidbody>().setIsKinematic(true);
        // Even indices get capsules and odd ones spheres: 142 and 141 of the 283.
        if (i % 2 == 0) {
            auto& capsule = minion.addComponent<CapsuleCollider>();
            capsule.setRadius(0.3f);
            capsule.setHeight(1.0f);
            capsule.setIsTrigger(true);
        } else {
            auto& sphere = minion.addComponent<SphereCollider>();
            sphere.setRadius(0.4f);
            sphere.setIsTrigger(true);
        }
        minion.addComponent<ContactCounter>();
        minion.setActive(true);
        m.object = &minion;
        minions_.push_back(m);
    }

    // Declared first and so destroyed after the two lists, whose pointers refer to objects it
    // holds.
    engine::Device device_;
    std::vector<Mover> fighters_;
    std::vector<Mover> minions_;
    float time_ = 0.0f;
};

void BM_SceneMatchPhysicsFrame(benchmark::State& state) {
    SceneMatch match;
    for (int i = 0; i < 50; ++i) match.frame();  // past the first pairs
    // Taken after the warm-up, so that the contacts of those fifty frames stay out of the result.
    const long before = match.contacts();
    for (auto _ : state) match.frame();
    // kAvgIterations divides by the number of iterations: 5000 callbacks over 100 frames are
    // reported as 50 per frame. A change in this number means the workload changed, and times
    // before and after it are no longer comparable.
    state.counters["contacts"] = benchmark::Counter(static_cast<double>(match.contacts() - before),
                                                    benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SceneMatchPhysicsFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
