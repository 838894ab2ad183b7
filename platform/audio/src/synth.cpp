/*
 * Computes 16-bit samples from short descriptions of tones, noise bursts and melodies. The numbers
 * that come in are first made finite and limited to their ranges, then the envelope is fitted into
 * the duration, and each sample is amplitude times envelope times waveform. Melodies append one
 * tone or rest after another to the same buffer, and mixInto lays one finished buffer over
 * another.
 */
#include "audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio::synth {
namespace {

constexpr float kLowestFrequency = 20.0f;
// Kept under half the sample rate, beyond which a pitch would fold back and sound as a lower one.
constexpr float kHighestFrequency = 0.45f * static_cast<float>(kSampleRate);
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Runs before each clamp because std::clamp lets a NaN through: its comparisons are false, so the
// value comes back unchanged.
float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

float level(float value) {
    return std::clamp(finiteOr(value, 0.0f), 0.0f, 1.0f);
}

float seconds(float value) {
    return std::clamp(finiteOr(value, 0.0f), 0.0f, kMaxClipSeconds);
}

float frequency(float value) {
    return std::clamp(finiteOr(value, kLowestFrequency), kLowestFrequency, kHighestFrequency);
}

std::size_t frames(float duration) {
    return static_cast<std::size_t>(std::llround(static_cast<double>(duration) * kSampleRate));
}

// The wave at `phase` (in cycles, 0..1), -1..1.
float oscillator(Wave wave, double phase) {
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(kTwoPi * phase));
        case Wave::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case Wave::Triangle:
            // Rises from -1 at phase 0 to 1 at 0.5 and falls back: 0.25 gives 0, 0.75 gives 0.
            return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        case Wave::Saw:
            return static_cast<float>(2.0 * phase - 1.0);
    }
    return 0.0f;
}

// The envelope's stages fitted into `duration`, shortened in proportion when they overrun.
struct Stages {
    float attack, decay, sustain, release, duration;
};

Stages fit(const Envelope& e, float duration) {
    Stages s{seconds(e.attack), seconds(e.decay), level(e.sustain), seconds(e.release), duration};
    const float needed = s.attack + s.decay + s.release;
    // Attack 0.2, decay 0.2 and release 0.4 need 0.8 s; in a tone of 0.4 s, k is 0.5 and they
    // become 0.1, 0.1 and 0.2. The sustain level is not scaled.
    if (needed > duration && needed > 0.0f) {
        const float k = duration / needed;
        s.attack *= k;
        s.decay *= k;
        s.release *= k;
    }
    return s;
}

float envelopeAt(const Stages& s, float t) {
    float value = s.sustain;
    // The strict comparisons skip an attack or decay of length 0, so neither division meets a
    // zero.
    if (t < s.attack) {
        value = t / s.attack;
    } else if (t < s.attack + s.decay) {
        // Falls in a line from 1 to the sustain level: with attack 0.1, decay 0.2 and sustain 0.5,
        // t = 0.2 gives 0.75.
        value = 1.0f + (s.sustain - 1.0f) * (t - s.attack) / s.decay;
    }
    const float untilEnd = s.duration - t;
    if (untilEnd < s.release) value *= std::max(untilEnd, 0.0f) / s.release;
    return value;
}

// A small generator of its own, so that a burst sounds the same on every device and run.
class NoiseSource {
  public:
    // A zero state would stay zero through the shifts and xors below, so seed 0 is replaced by a
    // fixed non-zero one.
    explicit NoiseSource(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction centres it on 0.
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

  private:
    std::uint32_t state_;
};

void appendTone(std::vector<std::int16_t>& out, float hz, float duration, float amplitude,
                Wave wave, const Envelope& envelope, float endHz = 0.0f) {
    const Stages stages = fit(envelope, duration);
    const std::size_t n = frames(duration);
    const float startHz = frequency(hz);
    const bool glides = finiteOr(endHz, 0.0f) > 0.0f;
    // The pitch moves by equal ratios, not equal steps: from 200 to 800 Hz the ratio is 4, and
    // halfway the tone is at 400 Hz.
    const double ratio = glides ? static_cast<double>(frequency(endHz)) / startHz : 1.0;
    double phase = 0.0;
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        // Counts to n - 1 so that the last sample reaches the end pitch; a single sample stays at
        // the start.
        const double progress = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        const double hzNow = startHz * (glides ? std::pow(ratio, progress) : 1.0);
        const float t = static_cast<float>(static_cast<double>(i) / kSampleRate);
        out.push_back(toSample(amplitude * envelopeAt(stages, t) * oscillator(wave, phase)));
        // Phase is summed step by step, so a changing pitch bends the wave without a jump; the
        // wrap keeps it in the 0..1 that oscillator expects.
        phase += hzNow / kSampleRate;
        phase -= std::floor(phase);
    }
}

}  // namespace

float midiToFrequency(int midi) {
    // Note 69 is 440 Hz and twelve notes make an octave: 81 gives 880 Hz, 57 gives 220 Hz.
    return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f);
}

std::vector<std::int16_t> tone(const Tone& t) {
    std::vector<std::int16_t> out;
    appendTone(out, t.frequency, seconds(t.seconds), level(t.amplitude), t.wave, t.envelope,
               t.endFrequency);
    return out;
}

std::vector<std::int16_t> noise(const Noise& burst) {
    const float duration = seconds(burst.seconds);
    const float amplitude = level(burst.amplitude);
    const float fade = std::max(finiteOr(burst.fadePerSecond, 0.0f), 0.0f);
    // Weight of the previous output in the low-pass filter below: 0 leaves the noise raw, and at 1
    // no new noise would ever enter, hence the cap.
    const float smoothing = std::clamp(finiteOr(burst.smoothing, 0.0f), 0.0f, 0.99f);
    // Short ramps keep the burst from clicking at its ends; one of 6 ms has them halved to 1 and 5
    // ms.
    const Stages edges = fit(Envelope{0.002f, 0.0f, 1.0f, 0.01f}, duration);
    NoiseSource source(burst.seed);
    std::vector<std::int16_t> out(frames(duration));
    float filtered = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(static_cast<double>(i) / kSampleRate);
        filtered = smoothing * filtered + (1.0f - smoothing) * source.next();
        out[i] = toSample(amplitude * std::exp(-fade * t) * envelopeAt(edges, t) * filtered);
    }
    return out;
}

std::vector<std::int16_t> melody(const Melody& m) {
    const float bpm = finiteOr(m.beatsPerMinute, 0.0f);
    const float secondsPerBeat = bpm > 0.0f ? 60.0f / bpm : 0.5f;
    const float amplitude = level(m.amplitude);
    std::vector<std::int16_t> out;
    float total = 0.0f;
    for (const Note& note : m.notes) {
        // A note gets at most the time left under kMaxClipSeconds. A duration of 0 ends the
        // melody, whether the time ran out or the note has no length.
        const float duration =
            std::min(seconds(note.beats * secondsPerBeat), kMaxClipSeconds - total);
        if (duration <= 0.0f) break;
        total += duration;
        // A negative note number is a rest, written as zero samples.
        if (note.midi < 0) {
            out.resize(out.size() + frames(duration), 0);
        } else {
            appendTone(out, midiToFrequency(std::min(note.midi, 127)), duration, amplitude, m.wave,
                       m.envelope);
        }
    }
    return out;
}

void mixInto(std::vector<std::int16_t>& base, std::span<const std::int16_t> layer,
             std::size_t offset, float gain) {
    const float g = std::max(finiteOr(gain, 0.0f), 0.0f);
    const std::size_t cap = frames(kMaxClipSeconds);
    if (offset >= cap) return;
    const std::size_t count = std::min(layer.size(), cap - offset);
    // The base grows with silence when the layer reaches past its end: 100 samples with a layer of
    // 50 at offset 80 become 130. Growing can move the storage, so the layer must not be a view of
    // the base.
    if (base.size() < offset + count) base.resize(offset + count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const float sum = static_cast<float>(base[offset + i]) + g * static_cast<float>(layer[i]);
        // Loud sums are held at the 16-bit limits; converting a float outside them would be
        // undefined.
        base[offset + i] = static_cast<std::int16_t>(std::clamp(sum, -32768.0f, 32767.0f));
    }
}

}  // namespace audio::synth
