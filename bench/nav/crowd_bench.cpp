#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>

#include "nav/crowd.hpp"
#include "nav/nav_mesh.hpp"

namespace {

constexpr int kAgents = 283;
constexpr float kFrame = 1.0f / 60.0f;

// An arena of 40 x 40 units with a few box obstacles.
nav::NavInput arena() {
    nav::NavInput input;
    nav::appendFloor(input.walkable, {-20.0f, 0.0f, -20.0f}, {20.0f, 0.0f, 20.0f});
    nav::appendBox(input.obstacles, {-2.0f, 0.0f, -2.0f}, {2.0f, 2.0f, 2.0f});
    nav::appendBox(input.obstacles, {8.0f, 0.0f, 8.0f}, {10.0f, 1.5f, 10.0f});
    nav::appendBox(input.obstacles, {-12.0f, 0.0f, 6.0f}, {-10.0f, 3.0f, 9.0f});
    nav::appendBox(input.obstacles, {5.0f, 0.0f, -14.0f}, {6.0f, 2.0f, -8.0f});
    nav::appendBox(input.obstacles, {-14.0f, 0.0f, -12.0f}, {-9.0f, 2.0f, -11.0f});
    return input;
}

glm::vec3 randomPoint(std::mt19937& random) {
    std::uniform_real_distribution<float> coordinate(-18.0f, 18.0f);
    return {coordinate(random), 0.0f, coordinate(random)};
}

// One crowd update with every agent walking; agents that arrive get a new destination, so the
// crowd never settles into the cheap case of everyone standing still.
void CrowdUpdate(benchmark::State& state) {
    auto logger =
        std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
    auto mesh = nav::NavMesh::build(arena(), {}, *logger).mesh;
    auto crowd = nav::Crowd::create(mesh, {}, logger).crowd;
    if (!crowd) std::abort();
    std::mt19937 random(11);
    std::vector<nav::AgentId> agents;
    for (int i = 0; i < kAgents; ++i) {
        nav::AgentParams params;
        params.radius = i < 7 ? 0.5f : 0.3f;  // a few fighters among the minions
        params.speed = i < 7 ? 5.25f : 6.0f;
        params.avoidancePriority = i < 7 ? 50 : 2;
        agents.push_back(crowd->addAgent(randomPoint(random), params).id);
        crowd->setDestination(agents.back(), randomPoint(random));
    }
    // Settle the first path searches outside the measurement.
    for (int i = 0; i < 30; ++i) crowd->update(kFrame);

    std::size_t next = 0;
    for (auto _ : state) {
        crowd->update(kFrame);
        const nav::AgentId agent = agents[next];
        next = (next + 1) % agents.size();
        if (crowd->remainingDistance(agent) < 0.5f)
            crowd->setDestination(agent, randomPoint(random));
    }
    state.counters["agents"] = static_cast<double>(crowd->enabledAgentCount());
}
BENCHMARK(CrowdUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
