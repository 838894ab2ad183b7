// The cost of fighting: a frame of a solo match where the autoplay pilot fights the bots (the
// whole device: network, physics, walking, animation, the seven fighters), and one punch from
// the hand's call to the damage and its effects.
#include <benchmark/benchmark.h>

#include "fighters/autoplay.hpp"
#include "match_lab.hpp"

namespace {

using game_testing::GameDevice;
using game_testing::MatchLab;

// A solo match in play; with the pilot, already at the bots.
struct FightingMatch {
    MatchLab lab;
    GameDevice& solo;
    bool ready = false;
    // Last man standing: no clock ends the match under the benchmark.
    explicit FightingMatch(bool pilot) : solo(lab.add("Sam", 1, "lastman")) {
        if (pilot) installAutoplay(solo.device);
        lab.boot(solo);
        ready = lab.runUntil([&] { return lab.allSeeSevenFighters(); });
        lab.frames(120);
    }
};

void BM_FightingMatchFrame(benchmark::State& state) {
    FightingMatch m(true);
    if (!m.ready) {
        state.SkipWithError("the match did not start");
        return;
    }
    for (auto _ : state) m.lab.frame();
}
// 3000 frames: 50 s of play, while the pilot still has bots to fight.
BENCHMARK(BM_FightingMatchFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_Punch(benchmark::State& state) {
    FightingMatch m(false);
    if (!m.ready) {
        state.SkipWithError("the match did not start");
        return;
    }
    PlayerManager* sam = m.solo.ownHuman();
    PlayerManager* victim = nullptr;
    for (PlayerManager* f : m.solo.fighters())
        if (f->isBot) victim = f;
    if (!sam || !victim) {
        state.SkipWithError("no fighters");
        return;
    }
    sam->lockedPlayer = engine::Ref<PlayerManager>(victim);
    for (auto _ : state) {
        sam->actionTimer = 0.0f;  // a punch, never a grab
        victim->Health = 1000.0f;
        sam->hitMinion();
        // The frame clears what the punch left (the hit effect, the knock-back), untimed.
        state.PauseTiming();
        m.lab.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Punch)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
