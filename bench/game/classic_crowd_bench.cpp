// The frame of a Classic match in its busiest phase: seven fighters (active ragdolls, bots on
// their rule list) and 183 minions, 83 roaming their routes and 100 following their masters or
// fighting for them, with the whole device running: network, physics, crowd, animation and game
// logic, on one thread. Reports the median and the 99th percentile of the frame, and the time
// of a whole 120-second match against real time (the thread's processor time: everything runs
// on it).
#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include "arena/gift_box_script.hpp"
#include "arena/minion_script.hpp"
#include "arena/train_run.hpp"
#include "fighters/autoplay.hpp"
#include "match/player_ui.hpp"
#include "match/score_manager.hpp"
#include "match_lab.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "nav/navigation_system.hpp"

namespace {

using game_testing::GameDevice;
using game_testing::MatchLab;

constexpr int kFirstWave = 83;
constexpr int kExtraOwned = 17;     // with the first wave, 100 owned
constexpr int kFirstExtraId = 200;  // ids of the last block, which have route points too

// A minion made as the spawner makes one, with the id given before its first frame.
void addMinion(GameDevice& d, int id) {
    engine::GameObject* container = d.statics().minionTransforms.get();
    engine::Transform* point = container ? container->transform().child(id) : nullptr;
    engine::GameObject* made =
        d.device.instantiate("Minion", point ? point->position() : glm::vec3(0.0f));
    auto* minion = made ? made->getComponent<MinionScript>() : nullptr;
    if (!minion) return;
    minion->minionID = id;
    d.statics().minions[static_cast<std::size_t>(id)] = engine::Ref<MinionScript>(minion);
}

void giveTo(GameDevice& d, int id, PlayerManager& master) {
    d.statics().minionMasters[static_cast<std::size_t>(id)] = master.viewId();
}

// The first wave goes to the seven fighters in turn; 20 s later the spawner's replacements
// roam in its place, and 17 more minions join the fighters: 83 roaming, 100 owned.
void fillToTheBusiestPhase(MatchLab& lab, GameDevice& d) {
    std::vector<PlayerManager*> fighters = d.fighters();
    for (int id = 0; id < kFirstWave; ++id)
        giveTo(d, id, *fighters[static_cast<std::size_t>(id) % fighters.size()]);
    lab.frames(60 * 21);
    for (int k = 0; k < kExtraOwned; ++k) addMinion(d, kFirstExtraId + k);
    lab.frame();
    for (int k = 0; k < kExtraOwned; ++k)
        giveTo(d, kFirstExtraId + k, *fighters[static_cast<std::size_t>(k) % fighters.size()]);
}

// How a master's minions stand together: for each owned minion the flat distance to the
// nearest minion of the same master, and for each follower how far it stands from its slot.
struct GroupShape {
    std::vector<double> spacing;
    std::vector<double> slotGap;
    // How the minions' agents stand, summed over the samples: the crowd's work is the walkers'.
    double stopped = 0.0;
    double walking = 0.0;
    double inDetour = 0.0;  // agents Detour's crowd steers; the rest are light followers
    double samples = 0.0;

    void sample(GameDevice& d) {
        const std::vector<MinionScript*> all = d.device.findObjectsOfType<MinionScript>();
        samples += 1.0;
        if (const nav::Crowd* crowd = crowdOf(d)) inDetour += crowd->detourAgentCount();
        for (const MinionScript* m : all) {
            countAgent(*m);
            if (!m->master) continue;
            if (m->state == MinionScript::kFollow) slotGap.push_back(m->distanceToMaster);
            const double nearest = nearestOfSameMaster(*m, all);
            if (nearest > 0.0) spacing.push_back(nearest);
        }
    }

    void countAgent(const MinionScript& m) {
        const nav::NavMeshAgent* agent = m.navMeshAgent.get();
        if (!agent) return;
        const bool still = agent->isStopped() || glm::length(agent->velocity()) < 0.05f;
        (still ? stopped : walking) += 1.0;
    }

    static const nav::Crowd* crowdOf(GameDevice& d) {
        const auto* navigation = d.device.findSystem<nav::NavigationSystem>();
        return navigation ? navigation->crowd() : nullptr;
    }

    static double nearestOfSameMaster(const MinionScript& m,
                                      const std::vector<MinionScript*>& all) {
        const glm::vec3 here = m.transform().position();
        double nearest = -1.0;
        for (const MinionScript* other : all) {
            if (other == &m || other->master.get() != m.master.get()) continue;
            const glm::vec3 d = other->transform().position() - here;
            const double flat = std::sqrt(d.x * d.x + d.z * d.z);
            if (nearest < 0.0 || flat < nearest) nearest = flat;
        }
        return nearest;
    }
};

int minionsOn(GameDevice& d, bool owned) {
    int n = 0;
    for (const MinionScript* m : d.device.findObjectsOfType<MinionScript>())
        n += static_cast<bool>(m->master) == owned ? 1 : 0;
    return n;
}

// What else the match frame runs, so that the figures show it did: the score board, the gift
// boxes, the train and the fighters' floating displays.
template <class T>
int running(GameDevice& d) {
    int n = 0;
    for (const T* c : d.device.findObjectsOfType<T>()) n += c->isActiveAndEnabled() ? 1 : 0;
    return n;
}

glm::vec3 trainPosition(GameDevice& d) {
    const std::vector<TrainRun*> trains = d.device.findObjectsOfType<TrainRun>();
    return trains.empty() ? glm::vec3(0.0f) : trains.front()->transform().position();
}

// A Classic match for one human, its minions out; `busiest` fills it to its busiest phase.
struct BusyClassicMatch {
    MatchLab lab;
    GameDevice& solo;
    bool ready = false;

    BusyClassicMatch(bool pilot, bool busiest) : solo(lab.add("Sam", 1, "classic")) {
        if (pilot) installAutoplay(solo.device);
        lab.boot(solo);
        ready = lab.runUntil([&] { return lab.allSeeSevenFighters(); });
        if (!ready) return;
        lab.frames(2);
        if (busiest) fillToTheBusiestPhase(lab, solo);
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

double mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

constexpr int kShapeSampleFrames = 60;  // the groups' shape is sampled once a second, untimed

// One measured frame, out of line so that a profiler can be told to count these frames alone
// (valgrind --tool=callgrind --toggle-collect='*measuredFrame*').
[[gnu::noinline]] void measuredFrame(MatchLab& lab) {
    lab.frame();
}

void BM_ClassicBusiestFrame(benchmark::State& state) {
    BusyClassicMatch m(false, true);
    if (!m.ready) {
        state.SkipWithError("the match did not start");
        return;
    }
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    GroupShape shape;
    const glm::vec3 trainWas = trainPosition(m.solo);
    for (auto _ : state) {
        const double begun = threadMicros();
        measuredFrame(m.lab);
        micros.push_back(threadMicros() - begun);
        if (micros.size() % kShapeSampleFrames == 0) shape.sample(m.solo);
    }
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    // The minions' formation, to check that cheaper steering keeps groups looking the same.
    state.counters["spacing_mean_cm"] = mean(shape.spacing) * 100.0;
    state.counters["spacing_p5_cm"] = percentile(shape.spacing, 0.05) * 100.0;
    state.counters["slot_gap_cm"] = mean(shape.slotGap) * 100.0;
    state.counters["agents_still"] = shape.stopped / std::max(shape.samples, 1.0);
    state.counters["agents_walking"] = shape.walking / std::max(shape.samples, 1.0);
    state.counters["agents_in_detour"] = shape.inDetour / std::max(shape.samples, 1.0);
    if (const nav::Crowd* crowd = GroupShape::crowdOf(m.solo))
        state.counters["follower_fallbacks"] = crowd->followerFallbacks();
    state.counters["roaming"] = minionsOn(m.solo, false);
    state.counters["owned"] = minionsOn(m.solo, true);
    state.counters["fighters"] = static_cast<double>(m.solo.fighters().size());
    state.counters["score_board"] = running<scoreManager>(m.solo);
    state.counters["gifts"] = running<GiftBoxScript>(m.solo);
    state.counters["huds"] = running<PlayerUI>(m.solo);
    state.counters["train_ran"] = trainPosition(m.solo) != trainWas ? 1.0 : 0.0;
}
// 1800 frames: 30 s of play.
BENCHMARK(BM_ClassicBusiestFrame)->Unit(benchmark::kMicrosecond)->Iterations(1800);

// A whole headless Classic match with the pilot in the human seat, as the program plays it, from
// the minions' arrival to the clock's end; "realtime_x" is how many times faster than real time
// it ran.
void BM_ClassicWholeMatch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BusyClassicMatch m(true, false);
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
        if (const nav::Crowd* crowd = GroupShape::crowdOf(m.solo))
            state.counters["follower_fallbacks"] = crowd->followerFallbacks();
    }
}
BENCHMARK(BM_ClassicWholeMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
