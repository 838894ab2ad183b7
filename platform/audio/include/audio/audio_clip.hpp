#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/status.hpp"

namespace audio {

// The format every clip is made in: 16-bit mono PCM, 44.1 kHz unless a clip says otherwise.
inline constexpr int kSampleRate = 44100;
inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 192000;
inline constexpr float kMaxClipSeconds = 600.0f;

// One sample of a generated clip: time in seconds from the clip's start -> -1..1. It must be
// a pure function of time (the clip may be rendered in pieces, more than once).
using SampleGenerator = std::function<float(double seconds)>;

// A sound, known to its device by name (see AudioSystem::addClip) so that scene data can name
// it. Either stored PCM samples, or a generator and a length: a generated clip costs no memory
// until a backend renders it, which lets headless devices carry long clips for nothing.
// Immutable once made.
class AudioClip {
  public:
    AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate = kSampleRate);
    // `seconds` is clamped to 0..kMaxClipSeconds (NaN reads 0).
    AudioClip(std::string name, float seconds, SampleGenerator generator,
              int sampleRate = kSampleRate);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    std::size_t frameCount() const { return frames_; }
    float length() const;  // seconds
    bool isGenerated() const { return static_cast<bool>(generator_); }

    // The stored samples; empty for a generated clip (render it instead).
    std::span<const std::int16_t> samples() const { return samples_; }
    // Frames [first, first + out.size()) as 16-bit samples; frames past the end are silence,
    // generated values outside -1..1 are clipped and NaN is silence.
    void render(std::size_t first, std::span<std::int16_t> out) const;
    std::vector<std::int16_t> renderAll() const;

    // Whether the clip can be registered: a plain name, a sample rate within
    // kMinSampleRate..kMaxSampleRate, at most kMaxClipSeconds long.
    engine::Status validate() const;

  private:
    std::string name_;
    int sampleRate_;
    std::size_t frames_;
    std::vector<std::int16_t> samples_;
    SampleGenerator generator_;
};

// Converts -1..1 to a 16-bit sample, clipping outside the range; NaN is silence.
std::int16_t toSample(float value);

}  // namespace audio
