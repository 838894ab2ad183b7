// One frame over 1,000 objects with two components each, and instantiating and destroying a
// 283-object template.
#include <benchmark/benchmark.h>

#include "engine/device.hpp"

namespace {

// Keeps its angle in a field and leaves the transform alone, so update() costs little beyond the
// call; a frame of 1/60 s adds 1.5 degrees.
class Spin : public engine::Component {
public:
    float angle = 0.0f;
    void update() override { angle += 90.0f * device().time().deltaTime; }
};

// Gives the frame a lateUpdate pass to run, with one transform read per object.
class Follow : public engine::Component {
public:
    glm::vec3 seen{0.0f};
    void lateUpdate() override { seen = transform().localPosition(); }
};

engine::DeviceSettings quietDevice() {
    engine::DeviceSettings s;
    s.name = "bench";
    s.dataDir = std::filesystem::path(BRAWL_SOURCE_DIR) / "bench/engine/data";
    s.seed = 1;
    return s;
}

void BM_FrameOver1000Objects(benchmark::State& state) {
    engine::Device device(quietDevice());
    for (int i = 0; i < 1000; ++i) {
        auto& o = device.createObject("o" + std::to_string(i));
        o.addComponent<Spin>();
        o.addComponent<Follow>();
    }
    // The first tick is left outside the timing, so one-time work on new components doesn't count
    // as frame cost.
    device.tick(1.0f / 60.0f);
    for (auto _ : state) device.tick(1.0f / 60.0f);
}
BENCHMARK(BM_FrameOver1000Objects)->Unit(benchmark::kMicrosecond);

void BM_Instantiate283FromTemplate(benchmark::State& state) {
    engine::Device device(quietDevice());
    device.registry().add<Spin>("Spin");
    device.instantiate("Swarm");  // warm the template cache
    device.tick(0.0f);
    for (auto _ : state) {
        engine::GameObject* swarm = device.instantiate("Swarm", {1, 2, 3});
        benchmark::DoNotOptimize(swarm);
        device.destroy(*swarm);
        // Part of the measured cycle, along with creation and destruction. The swarm made for
        // warming up is never destroyed, so each of these ticks runs with it present.
        device.tick(0.0f);
    }
}
BENCHMARK(BM_Instantiate283FromTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
