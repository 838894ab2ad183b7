// The cost of the menu: a frame of the menu scene (the turning mannequin's ragdoll, the
// canvas) and one outfit fitted, as stepping through them does.
#include <benchmark/benchmark.h>

#include "menu_lab.hpp"

namespace {

using menu_testing::MenuDevice;

void BM_MenuFrame(benchmark::State& state) {
    MenuDevice d;
    d.open();
    d.frames(60);
    for (auto _ : state) d.frames(1);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);

void BM_FitOutfit(benchmark::State& state) {
    MenuDevice d;
    d.open();
    itemChange& mannequin = d.mannequin();
    for (auto _ : state) mannequin.nextOutfit();
}
BENCHMARK(BM_FitOutfit)->Unit(benchmark::kMicrosecond);

}  // namespace
