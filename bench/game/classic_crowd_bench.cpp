// The frame of a Classic match in its busiest phase: seven fighters (active ragdolls, bots on
// their rule list) and 183 minions, 83 roaming between far route points and 100 following
// their masters or going for another master's minion, with the whole device running: network,
// physics, crowd, animation and game logic, on one thread. Reports the median and the 99th
// percentile of the frame, and the time of a whole 120-second match against real time (the
// thread's processor time: everything runs on it).
//
// Until the minions walk by their own component the match is filled with stand-ins that move
// and touch as minions do: a trigger tagged "Minion", a kinematic body, an agent of a minion's
// size and speed, roaming and following the way a minion's steps send its agent.
#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include "arena/minion_script.hpp"
#include "fighters/autoplay.hpp"
#include "match_lab.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"

namespace {

using game_testing::GameDevice;
using game_testing::MatchLab;

constexpr int kRoaming = 83;
constexpr int kOwned = 100;
constexpr int kMinionLayer = 8;
constexpr float kArenaHalf = 13.0f;

// Moves as a minion's steps move its agent: a roaming one walks its route of four far points,
// an owned one keeps to its slot beside its master (stops within 0.6, walks on beyond 1) or
// walks to its target.
class StandInMinion : public engine::Component {
  public:
    engine::Ref<PlayerManager> master;
    glm::vec3 slot{0.0f};
    engine::Ref<engine::GameObject> target;
    std::array<glm::vec3, 4> route{};
    int next = 0;

    void start() override {
        agent_ = getComponent<nav::NavMeshAgent>();
        if (!master && agent_) agent_->setDestination(route[0]);
    }

    void update() override {
        if (!agent_ || !agent_->isOnNavMesh()) return;
        const glm::vec3 here = transform().position();
        if (!master) {
            if (glm::distance(glm::vec2(here.x, here.z), glm::vec2(route[next].x, route[next].z)) <
                0.5f) {
                next = (next + 1) % 4;
                agent_->setDestination(route[next]);
            }
            return;
        }
        PlayerManager* m = master.get();
        if (!m) return;
        if (engine::GameObject* t = target.get()) {
            agent_->setSpeed(8.0f);
            agent_->setStopped(glm::distance(here, t->transform().position()) < 0.6f);
            agent_->setDestination(t->transform().position());
            return;
        }
        agent_->setSpeed(6.0f);
        glm::vec3 place = m->transform().position() + slot;
        place.y = 0.0f;
        const float d = glm::distance(here, place);
        if (d < 0.6f) {
            agent_->setStopped(true);
        } else if (d > 1.0f) {
            agent_->setDestination(place);
            agent_->setStopped(false);
        }
    }

  private:
    nav::NavMeshAgent* agent_ = nullptr;
};

glm::vec3 scatter(int i, float phase) {
    const float u = std::fmod(static_cast<float>(i) * 0.618034f + phase, 1.0f);
    const float v = std::fmod(static_cast<float>(i) * 0.754878f + 0.5f * phase, 1.0f);
    return {(2 * u - 1) * kArenaHalf, 0.0f, (2 * v - 1) * kArenaHalf};
}

engine::GameObject& addStandIn(GameDevice& d, int id, const glm::vec3& at) {
    engine::GameObject& o = d.device.createObject("Minion" + std::to_string(id));
    o.setTag("Minion");
    o.setLayer(kMinionLayer);
    o.transform().setPosition(at);
    o.setActive(false);
    o.addComponent<physics::Rigidbody>().setIsKinematic(true);
    auto& touch = o.addComponent<physics::SphereCollider>();
    touch.setIsTrigger(true);
    touch.setRadius(0.35f);
    touch.setCenter({0.0f, 0.4f, 0.0f});
    auto& agent = o.addComponent<nav::NavMeshAgent>();
    agent.setSpeed(1.0f);
    agent.setRadius(0.2f);
    agent.setHeight(0.8f);
    agent.setAcceleration(20.0f);
    agent.setObstacleAvoidance(false);
    auto& minion = o.addComponent<MinionScript>();
    minion.minionID = id;
    d.statics().minions[static_cast<std::size_t>(id)] = engine::Ref<MinionScript>(minion);
    o.addComponent<StandInMinion>();
    return o;
}

// 83 roaming minions (ids 0..82) and 100 owned ones (ids 100..199) spread over the seven
// fighters' first slots; one in five of the owned ones goes for a roaming minion.
void fillWithStandIns(GameDevice& d) {
    std::vector<PlayerManager*> fighters = d.fighters();
    std::vector<engine::GameObject*> roaming;
    for (int i = 0; i < kRoaming; ++i) {
        engine::GameObject& o = addStandIn(d, i, scatter(i, 0.0f));
        auto* walk = o.getComponent<StandInMinion>();
        for (int k = 0; k < 4; ++k)
            walk->route[static_cast<std::size_t>(k)] =
                scatter(i, 0.25f * static_cast<float>(k + 1));
        o.setActive(true);
        roaming.push_back(&o);
    }
    for (int i = 0; i < kOwned; ++i) {
        PlayerManager* master = fighters[static_cast<std::size_t>(i) % fighters.size()];
        const int place = i / static_cast<int>(fighters.size());
        const float angle = 0.9f * static_cast<float>(place);
        const glm::vec3 slot = (1.4f + 0.15f * static_cast<float>(place)) *
                               glm::vec3(std::sin(angle), 0.0f, -std::cos(angle));
        engine::GameObject& o = addStandIn(d, 100 + i, master->transform().position() + slot);
        auto* walk = o.getComponent<StandInMinion>();
        walk->master = engine::Ref<PlayerManager>(master);
        walk->slot = slot;
        if (i % 5 == 0)
            walk->target = engine::Ref<engine::GameObject>(
                roaming[static_cast<std::size_t>(i) % roaming.size()]);
        auto* agent = o.getComponent<nav::NavMeshAgent>();
        agent->setRadius(0.4f);
        agent->setAvoidancePriority(2);
        auto* minion = o.getComponent<MinionScript>();
        minion->master = engine::Ref<engine::GameObject>(master->gameObject());
        master->minions[static_cast<std::size_t>(place)] = engine::Ref<MinionScript>(*minion);
        ++master->minionCount;
        d.statics().minionMasters[static_cast<std::size_t>(100 + i)] = master->viewId();
        o.setActive(true);
    }
}

int minionsOn(GameDevice& d) {
    return static_cast<int>(d.device.findGameObjectsWithTag("Minion").size());
}

// A Classic match for one human, its minions out.
struct BusyClassicMatch {
    MatchLab lab;
    GameDevice& solo;
    bool ready = false;

    explicit BusyClassicMatch(bool pilot) : solo(lab.add("Sam", 1, "classic")) {
        if (pilot) installAutoplay(solo.device);
        lab.boot(solo);
        ready = lab.runUntil([&] { return lab.allSeeSevenFighters(); });
        if (!ready) return;
        lab.frames(2);
        if (minionsOn(solo) == 0) fillWithStandIns(solo);
        lab.frames(120);  // the paths searched, the followers gathered
    }
};

// The thread's own processor time, so that other work on a shared machine does not count.
double threadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

void BM_ClassicBusiestFrame(benchmark::State& state) {
    BusyClassicMatch m(false);
    if (!m.ready) {
        state.SkipWithError("the match did not start");
        return;
    }
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const double begun = threadMicros();
        m.lab.frame();
        micros.push_back(threadMicros() - begun);
    }
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["minions"] = minionsOn(m.solo);
    state.counters["fighters"] = static_cast<double>(m.solo.fighters().size());
}
// 1800 frames: 30 s of play.
BENCHMARK(BM_ClassicBusiestFrame)->Unit(benchmark::kMicrosecond)->Iterations(1800);

// A whole headless Classic match with the pilot in the human seat, from the minions' arrival to
// the clock's end; "realtime_x" is how many times faster than real time it ran.
void BM_ClassicWholeMatch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BusyClassicMatch m(true);
        state.ResumeTiming();
        if (!m.ready) {
            state.SkipWithError("the match did not start");
            return;
        }
        const double begun = threadMicros();
        PlayerManager* sam = m.solo.ownHuman();
        int frames = 0;
        const bool over = m.lab.runUntil(
            [&] {
                ++frames;
                sam = m.solo.ownHuman();
                return !sam || sam->clockText == "GAME OVER";
            },
            60 * 130);
        const double seconds = (threadMicros() - begun) * 1e-6;
        state.counters["realtime_x"] = static_cast<double>(frames) * MatchLab::kFrame / seconds;
        state.counters["over"] = over ? 1.0 : 0.0;
    }
}
BENCHMARK(BM_ClassicWholeMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
