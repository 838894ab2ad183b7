/*
 * Times the animation work of a match without an engine device. The controllers, skeleton and
 * clips are loaded once and shared by the players, which are built before timing starts, so the
 * measured loop holds nothing but their updates.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/animation_player.hpp"
#include "anim/controller_loader.hpp"
#include "anim/humanoid.hpp"
#include "anim/humanoid_clips.hpp"

// One frame of a full match: 7 fighters and 283 minions, each advancing its state machine and
// evaluating its pose (with a hand goal on the fighters).
namespace {

constexpr int kFighters = 7;
constexpr int kMinions = 283;
constexpr float kFrame = 1.0f / 60.0f;

// Throws with the loader's message when a controller can't be read, so no timing is reported for
// an incomplete setup.
std::shared_ptr<const anim::ControllerDef> load(const char* file) {
    anim::ControllerLoad result =
        anim::loadControllerFile(std::string(BRAWL_SOURCE_DIR) + "/data/controllers/" + file);
    if (!result) throw std::runtime_error(result.error);
    return result.controller;
}

void BM_MatchFrame(benchmark::State& state) {
    const auto skeleton = std::make_shared<const anim::Skeleton>(anim::makeHumanoidSkeleton());
    const auto clips = std::make_shared<const anim::ClipSet>(anim::makeHumanoidClips());
    const auto fighter = load("fighter.json");
    const auto minion = load("minion.json");
    std::vector<anim::AnimationPlayer> players;
    players.reserve(kFighters + kMinions);
    for (int i = 0; i < kFighters; ++i) {
        anim::AnimationPlayer& p = players.emplace_back(fighter, skeleton, clips);
        // The index spreads the states: fighters 0, 2, 4 and 6 get speed 1, and 0, 3 and 6 attack,
        // so 0 and 6 do both.
        p.machine().setFloat("Speed", i % 2 == 0 ? 1.0f : 0.0f);
        p.machine().setBool("attack", i % 3 == 0);
        p.setHandGoal(anim::Hand::Left, anim::HandGoal{{-0.3f, 1.3f, 0.3f}, 1.0f});
    }
    for (int i = 0; i < kMinions; ++i) {
        anim::AnimationPlayer& p = players.emplace_back(minion, skeleton, clips);
        p.machine().setFloat("Speed", i % 2 == 0 ? 1.0f : 0.0f);
        // Of the 283 minions, 142 have speed 1 and 57 attack.
        p.machine().setBool("attack", i % 5 == 0);
    }
    long events = 0;
    for (auto _ : state) {
        for (anim::AnimationPlayer& p : players)
            events += static_cast<long>(p.update(kFrame).size());
        // Makes the compiler treat the poses written by update() as observed, so that work can't
        // be dropped.
        benchmark::ClobberMemory();
    }
    // A total over all iterations, so it grows with the length of the run; it is not a count per
    // frame.
    state.counters["events"] = benchmark::Counter(static_cast<double>(events));
    state.counters["characters"] = kFighters + kMinions;
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
