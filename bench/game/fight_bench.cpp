// The cost of fighting: a frame of a solo match where the autoplay pilot fights the bots (the
// whole device: network, physics, walking, animation, the seven fighters), and one punch from
// the hand's call to the damage and its effects.
#include <benchmark/benchmark.h>

#include "fighters/autoplay.hpp"
#include "match/match_record.hpp"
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

// The frame includes the score board's ranking and every fighter's edge marker and display.
// One bot never falls, so the match, which ends when one fighter is left, runs on.
void BM_FightingMatchFrame(benchmark::State& state) {
    FightingMatch m(true);
    PlayerManager* survivor = nullptr;
    for (PlayerManager* f : m.solo.fighters())
        if (f->isBot) survivor = f;
    if (!m.ready || survivor == nullptr) {
        state.SkipWithError("the match did not start");
        return;
    }
    const engine::Ref<PlayerManager> kept(survivor);
    for (auto _ : state) {
        if (PlayerManager* s = kept.get()) s->Health = s->maxHealth;
        m.lab.frame();
    }
    if (MatchRecord::of(m.solo.device).ended) state.SkipWithError("the match ended");
}
// 3000 frames: 50 s of play, with the pilot fighting the bots.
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
