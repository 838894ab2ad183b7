// The audio model's cost per frame with many voices, a one-shot at the voice cap, and the
// start-up synthesiser's speed.
#include <benchmark/benchmark.h>

#include <spdlog/sinks/null_sink.h>

#include "audio/audio_source.hpp"
#include "audio/audio_system.hpp"
#include "audio/recording_backend.hpp"
#include "audio/registration.hpp"
#include "audio/synth.hpp"
#include "engine/device.hpp"

namespace {

// The null sink discards log output, which keeps console or file writing out of the timings, and
// the fixed seed makes runs repeatable.
engine::DeviceSettings quietDevice() {
    engine::DeviceSettings s;
    s.name = "bench";
    s.seed = 1;
    s.logger =
        std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
    return s;
}

// A clip whose every sample is 0, so the benchmarks that use it spend next to nothing on producing
// sound.
audio::AudioClip silent(std::string name, float seconds) {
    return audio::AudioClip(std::move(name), seconds, [](double) { return 0.0f; });
}

void BM_FrameWithVoices(benchmark::State& state) {
    engine::Device device(quietDevice());
    audio::AudioSystem& system = audio::installAudio(device);
    system.addClip(silent("loop", 3.0f));
    for (int i = 0; i < state.range(0); ++i) {
        auto& source = device.createObject("s").addComponent<audio::AudioSource>();
        source.clip = audio::ClipRef{"loop"};
        // Looping keeps the 3 s clip playing however many frames the benchmark runs; otherwise the
        // voices would end partway through the measurement.
        source.setLoop(true);
        source.play();
    }
    // Times a whole device tick, so the engine's own frame work is included; comparing 8 with 64
    // voices shows what the voices add.
    for (auto _ : state) device.tick(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithVoices)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_OneShotAtTheVoiceCap(benchmark::State& state) {
    engine::Device device(quietDevice());
    audio::AudioSystem& system =
        audio::installAudio(device, std::make_unique<audio::RecordingBackend>(0));
    system.addClip(silent("hit", 0.3f));
    auto& source = device.createObject("s").addComponent<audio::AudioSource>();
    const audio::ClipRef hit{"hit"};
    // The device is not ticked here, so the time is that of the playOneShot call alone.
    for (auto _ : state) source.playOneShot(hit, 0.5f);
}
BENCHMARK(BM_OneShotAtTheVoiceCap);

void BM_SynthMelody(benchmark::State& state) {
    audio::synth::Melody m;
    m.beatsPerMinute = 120.0f;
    // The step of 7 visits all twelve values from 60 to 71 before repeating: 60, 67, 62, 69 and so
    // on.
    for (int i = 0; i < 16; ++i) m.notes.push_back({60 + (i * 7) % 12, 1.0f});  // 8 s
    std::size_t samples = 0;
    for (auto _ : state) {
        const auto pcm = audio::synth::melody(m);
        samples += pcm.size();
        benchmark::DoNotOptimize(pcm.data());
    }
    // The samples summed over all iterations let the library report samples per second beside the
    // time per melody.
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
}
BENCHMARK(BM_SynthMelody)->Unit(benchmark::kMillisecond);

void BM_SynthNoise(benchmark::State& state) {
    std::size_t samples = 0;
    for (auto _ : state) {
        const auto pcm =
            audio::synth::noise(audio::synth::Noise{.seconds = 1.0f, .smoothing = 0.5f});
        samples += pcm.size();
        // Keeps the compiler from discarding a buffer that nothing else reads.
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
}
BENCHMARK(BM_SynthNoise)->Unit(benchmark::kMillisecond);

}  // namespace
