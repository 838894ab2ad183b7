// One frame of navigation in a match: 7 fighters and 283 minions in an arena of 30 x 30 units
// with a few obstacles, as the crowd alone and as the device's navigation layer.
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <glm/geometric.hpp>

#include "engine/device.hpp"
#include "nav/crowd.hpp"
#include "nav/nav_mesh.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "nav/nav_surface.hpp"
#include "nav/navigation_system.hpp"

namespace {

constexpr int kFighters = 7;
constexpr int kMinions = 283;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kHalfArena = 15.0f;

struct Box {
    glm::vec3 center;
    glm::vec3 size;
};
constexpr std::array<Box, 4> kObstacles{{
    {{0.0f, 1.0f, 0.0f}, {3.0f, 2.0f, 3.0f}},
    {{7.0f, 0.75f, 7.0f}, {2.0f, 1.5f, 2.0f}},
    {{-8.0f, 1.5f, 5.0f}, {1.0f, 3.0f, 6.0f}},
    {{5.0f, 1.0f, -8.0f}, {6.0f, 2.0f, 1.0f}},
}};

std::shared_ptr<spdlog::logger> quietLogger() {
    return std::make_shared<spdlog::logger>("bench",
                                            std::make_shared<spdlog::sinks::null_sink_mt>());
}

nav::NavInput arenaInput() {
    nav::NavInput input;
    nav::appendFloor(input.walkable, {-kHalfArena, 0.0f, -kHalfArena},
                     {kHalfArena, 0.0f, kHalfArena});
    for (const Box& box : kObstacles)
        nav::appendBox(input.obstacles, box.center - 0.5f * box.size, box.center + 0.5f * box.size);
    return input;
}

glm::vec3 randomPoint(std::mt19937& random) {
    std::uniform_real_distribution<float> coordinate(-kHalfArena + 1.0f, kHalfArena - 1.0f);
    return {coordinate(random), 0.0f, coordinate(random)};
}

// Fighters as the game sets them up; minions first roam slowly, captured ones run to a slot
// around their master.
nav::AgentParams fighterParams() {
    nav::AgentParams params;
    params.speed = 5.25f;
    params.radius = 0.5f;
    return params;
}
nav::AgentParams minionParams(bool captured) {
    nav::AgentParams params;
    params.speed = captured ? 6.0f : 1.0f;
    params.radius = captured ? 0.4f : 0.2f;
    params.avoidancePriority = captured ? 2 : nav::kDefaultAvoidancePriority;
    return params;
}

// Slot k of a master: rings of minions around and behind it.
glm::vec3 slotOffset(int k) {
    const int ring = k / 12;
    const float angle = static_cast<float>(k % 12) * (6.2831853f / 12.0f);
    const float distance = 1.5f + 0.9f * static_cast<float>(ring);
    return {distance * std::cos(angle), 0.0f, distance * std::sin(angle)};
}

class ArenaCrowd {
  public:
    explicit ArenaCrowd(int capturedMinions) : random_(3) {
        logger_ = quietLogger();
        auto mesh = nav::NavMesh::build(arenaInput(), {}, *logger_).mesh;
        crowd_ = nav::Crowd::create(mesh, {}, logger_).crowd;
        if (!crowd_) std::abort();
        for (int i = 0; i < kFighters; ++i) {
            fighters_.push_back(crowd_->addAgent(randomPoint(random_), fighterParams()).id);
            crowd_->setDestination(fighters_.back(), randomPoint(random_));
        }
        for (int i = 0; i < kMinions; ++i) {
            const bool captured = i < capturedMinions;
            Minion minion{crowd_->addAgent(randomPoint(random_), minionParams(captured)).id,
                          captured ? i % kFighters : -1, i / kFighters};
            if (!captured) crowd_->setDestination(minion.id, randomPoint(random_));
            minions_.push_back(minion);
        }
        // Settle the first path searches outside the measurement.
        for (int i = 0; i < 30; ++i) frame();
    }

    // The game's rules of one frame: fighters patrol, captured minions keep to their slots
    // (a new destination whenever they are more than 1 from it, a stop within 0.6), roaming
    // minions walk on when they arrive; then the crowd steps.
    void frame() {
        for (nav::AgentId fighter : fighters_) keepWalking(fighter);
        for (const Minion& minion : minions_) {
            if (minion.master < 0) {
                keepWalking(minion.id);
                continue;
            }
            const glm::vec3 slot =
                crowd_->position(fighters_[static_cast<std::size_t>(minion.master)]) +
                slotOffset(minion.slot);
            const glm::vec3 offset = slot - crowd_->position(minion.id);
            const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
            if (distance < 0.6f) {
                crowd_->setStopped(minion.id, true);
            } else if (distance > 1.0f) {
                crowd_->setDestination(minion.id, slot);
                crowd_->setStopped(minion.id, false);
            }
        }
        crowd_->update(kFrame);
    }

    int agents() const { return crowd_->enabledAgentCount(); }

  private:
    struct Minion {
        nav::AgentId id;
        int master;  // fighter index, -1 while roaming
        int slot;
    };

    void keepWalking(nav::AgentId agent) {
        if (crowd_->remainingDistance(agent) < 0.5f)
            crowd_->setDestination(agent, randomPoint(random_));
    }

    std::mt19937 random_;
    std::shared_ptr<spdlog::logger> logger_;
    std::unique_ptr<nav::Crowd> crowd_;
    std::vector<nav::AgentId> fighters_;
    std::vector<Minion> minions_;
};

// The argument is how many of the 283 minions follow a fighter.
void CrowdFrame(benchmark::State& state) {
    ArenaCrowd arena(static_cast<int>(state.range(0)));
    for (auto _ : state) arena.frame();
    state.counters["agents"] = static_cast<double>(arena.agents());
}
BENCHMARK(CrowdFrame)->Arg(0)->Arg(140)->Arg(283)->Unit(benchmark::kMicrosecond);

// The navigation layer's whole frame on a device whose scene holds the arena and 290 walking
// agents: following objects moved by hand, the crowd step and moving and turning the objects.
// The game's rules are left out (every agent roams), so the figure is the layer's own.
void NavigationLayerFrame(benchmark::State& state) {
    engine::DeviceSettings settings;
    settings.logger = quietLogger();
    settings.seed = 1;
    engine::Device device(settings);
    nav::NavigationSystem& navigation = nav::installNavigation(device);
    engine::GameObject& floor = device.createObject("Floor");
    floor.addComponent<nav::NavSurface>().size.value = {2 * kHalfArena, 0.0f, 2 * kHalfArena};
    for (const Box& box : kObstacles) {
        engine::GameObject& object = device.createObject("Obstacle");
        object.transform().setPosition(box.center);
        object.addComponent<nav::NavObstacle>().size.value = box.size;
    }
    navigation.sceneLoaded("Arena");
    std::mt19937 random(3);
    std::vector<nav::NavMeshAgent*> agents;
    for (int i = 0; i < kFighters + kMinions; ++i) {
        engine::GameObject& object = device.createObject("Agent");
        object.transform().setPosition(randomPoint(random));
        auto& agent = object.addComponent<nav::NavMeshAgent>();
        agent.setSpeed(i < kFighters ? 5.25f : 6.0f);
        agent.setRadius(i < kFighters ? 0.5f : 0.4f);
        agent.setAngularSpeed(720.0f);
        agents.push_back(&agent);
    }
    for (nav::NavMeshAgent* agent : agents) agent->setDestination(randomPoint(random));
    for (int i = 0; i < 30; ++i) device.tick(kFrame);

    std::size_t next = 0;
    for (auto _ : state) {
        navigation.afterUpdate();
        nav::NavMeshAgent* agent = agents[next];
        next = (next + 1) % agents.size();
        if (agent->remainingDistance() < 0.5f) agent->setDestination(randomPoint(random));
    }
    state.counters["agents"] = static_cast<double>(navigation.crowd()->enabledAgentCount());
}
BENCHMARK(NavigationLayerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
