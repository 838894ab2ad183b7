// One physics step of a full match: seven fighters (active ragdolls of 15 muscles, a trigger
// sphere each, two hand triggers) and 283 minions (kinematic trigger capsules and spheres), all
// moving every step.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/constants.hpp>

#include "humanoid_skeleton.hpp"
#include "physics/ragdoll.hpp"
#include "physics/world.hpp"

#include "match_scenario.hpp"

namespace {

using namespace physics;

using namespace physics::bench;

// The ragdoll and the lock-on body are separate: moveFighter drives the muscles through target
// poses, and sets the pose of root directly.
struct Fighter {
    std::unique_ptr<Ragdoll> ragdoll;
    BodyId root;
    // Bone poses of a ragdoll built at the origin, so placing the fighter is one multiplication
    // per bone.
    std::vector<Pose> rest;
    glm::vec3 home;
};

struct Minion {
    BodyId body;
    glm::vec3 centre;
    float radius;
    float phase;
};

class Match {
  public:
    Match() : world_(nullptr) {
        // Layers 15 to 21 are kFighterLayer + i for the seven fighters; a change of kFighters or
        // kFighterLayer must be carried over here. Without it a fighter's own parts and triggers
        // would collide with each other.
        for (int layer = 15; layer <= 21; ++layer) world_.setLayersCollide(layer, layer, false);
        ColliderDef ground;
        // Half extents: 20 to each side, and a half height of 0.5 around y = -0.5, which puts the
        // top at y = 0.
        ground.shape = BoxShape{{kArena + 5, 0.5f, kArena + 5}};
        ground.pose.position = {0, -0.5f, 0};
        world_.createCollider(ground);
        for (int i = 0; i < kFighters; ++i) addFighter(i);
        for (int i = 0; i < kMinions; ++i) addMinion(i);
    }

    void step() {
        // Targets and body poses are written before the world step, so that the step works on this
        // frame's movement. Taking the contact events belongs to the measured cost.
        time_ += kStep;
        for (Fighter& f : fighters_) moveFighter(f);
        for (const Minion& m : minions_) moveMinion(m);
        world_.step(kStep);
        benchmark::DoNotOptimize(world_.takeContactEvents());
    }

  private:
    void addFighter(int i) {
        const float angle = glm::two_pi<float>() * static_cast<float>(i) / kFighters;
        Fighter f;
        f.home = glm::vec3{std::cos(angle), 0, std::sin(angle)} * (0.5f * kArena);
        RagdollDef def = testing::humanoidRagdoll(glm::vec3{0.0f}, kFighterLayer + i);
        def.mode = kFighterRagdoll;
        for (const BoneDef& b : def.bones) f.rest.push_back(b.rest);
        f.ragdoll = Ragdoll::create(world_, def, nullptr);
        for (std::size_t m = 0; m < f.ragdoll->muscleCount(); ++m)
            f.ragdoll->setPinWeight(m, kFighterPinWeight);
        // These indices agree with hand.L and hand.R in the muscle order listed in
        // scene_step_bench.cpp; a ragdoll with another order would carry the triggers on other
        // bones.
        for (std::size_t hand : {11u, 14u}) {
            ColliderDef trigger;
            trigger.shape = SphereShape{0.15f};
            trigger.body = f.ragdoll->muscleBody(hand);
            trigger.layer = kFighterLayer + i;
            trigger.isTrigger = true;
            world_.createCollider(trigger);
        }
        f.root = world_.createBody(BodyDef{});
        ColliderDef lockOn;
        lockOn.shape = SphereShape{i == 0 ? 2.0f : 7.0f};  // a human's volume, then bots'
        lockOn.body = f.root;
        lockOn.layer = kFighterLayer + i;
        lockOn.isTrigger = true;
        world_.createCollider(lockOn);
        fighters_.push_back(std::move(f));
    }

    void addMinion(int i) {
        // A fixed scatter over the arena, each minion circling its own point.
        const float u = std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
        // The index alone decides the place, so every run has the same layout. Minion 1 gets u =
        // 0.618 and v = 0.755: centre x = 3.54, z = 7.65, circle radius 2.01.
        const float v = std::fmod(static_cast<float>(i) * 0.754878f, 1.0f);
        Minion m;
        m.centre = {(2 * u - 1) * kArena, 0.5f, (2 * v - 1) * kArena};
        m.radius = 0.5f + 2.0f * v;
        m.phase = 6.0f * u;
        BodyDef body;
        body.pose.position = m.centre;
        m.body = world_.createBody(body);
        ColliderDef trigger;
        trigger.shape = i % 2 == 0 ? Shape{CapsuleShape{0.3f, 1.0f}} : Shape{SphereShape{0.4f}};
        trigger.body = m.body;
        trigger.layer = kMinionLayer;
        trigger.isTrigger = true;
        world_.createCollider(trigger);
        minions_.push_back(m);
    }

    void moveFighter(Fighter& f) {
        const Pose place{f.home + glm::vec3{std::sin(time_), 0, std::cos(0.7f * time_)} * 3.0f,
                         glm::angleAxis(time_, glm::vec3{0, 1, 0})};
        // One buffer serves all fighters in turn; clear() keeps its capacity, so the timed loop
        // does not allocate for it after the first fighter.
        std::vector<Pose>& target = pose_;
        target.clear();
        for (const Pose& bone : f.rest) target.push_back(place * bone);
        f.ragdoll->setTargetPose(target);
        f.ragdoll->update(kStep);
        world_.setBodyPose(f.root, place);
    }

    void moveMinion(const Minion& m) {
        // One radian per second: a step of 0.02 s moves a minion by 0.01 to 0.05 along its circle,
        // depending on its radius.
        const float a = m.phase + time_;
        world_.setBodyPose(m.body,
                           Pose{m.centre + m.radius * glm::vec3{std::cos(a), 0, std::sin(a)}});
    }

    // Declared first and so destroyed last: the ragdolls in fighters_ were created in this world
    // and must go before it.
    World world_;
    std::vector<Fighter> fighters_;
    std::vector<Minion> minions_;
    std::vector<Pose> pose_;
    float time_ = 0;
};

void BM_MatchPhysicsStep(benchmark::State& state) {
    Match match;
    // Fifty steps are one second of match time, run before the timed loop starts.
    for (int i = 0; i < 50; ++i) match.step();  // past the first pairs
    for (auto _ : state) match.step();
}
BENCHMARK(BM_MatchPhysicsStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
