/*
 * Holds a sound either as stored samples or as a function of time, and gives both the same face: a
 * frame count fixed at construction and 16-bit samples on request. Construction refuses nothing;
 * bad names, rates and lengths are caught by validate, which AudioSystem::addClip calls before it
 * takes a clip. Until then a clip may carry an unusable rate, so length and render check for one
 * themselves.
 */
#include "audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/data_files.hpp"

namespace audio {
namespace {

float clampSeconds(float seconds) {
    return seconds > 0.0f ? std::min(seconds, kMaxClipSeconds) : 0.0f;
}

// A generated clip is measured with a usable rate even when its own is refused later.
std::size_t framesFor(float seconds, int sampleRate) {
    // A rate of 0 is measured at 8000, so half a second gives 4000 frames; at 44100 it gives
    // 22050.
    const int rate = std::clamp(sampleRate, kMinSampleRate, kMaxSampleRate);
    return static_cast<std::size_t>(std::llround(static_cast<double>(seconds) * rate));
}

}  // namespace

std::int16_t toSample(float value) {
    if (std::isnan(value)) return 0;
    // Scaling by 32767 keeps the range symmetric: 1 gives 32767, -1 gives -32767, and -32768 is
    // never produced.
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      frames_(samples.size()),
      samples_(std::move(samples)) {}

// frames_ is declared before generator_, so it tests the parameter before the move empties it;
// without a generator the clip has no frames.
AudioClip::AudioClip(std::string name, float seconds, SampleGenerator generator, int sampleRate)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      frames_(generator ? framesFor(clampSeconds(seconds), sampleRate) : 0),
      generator_(std::move(generator)) {}

float AudioClip::length() const {
    if (sampleRate_ <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(frames_) / sampleRate_);
}

void AudioClip::render(std::size_t first, std::span<std::int16_t> out) const {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t frame = first + i;
        if (frame >= frames_ || sampleRate_ <= 0) {
            out[i] = 0;
        } else if (generator_) {
            // The time comes from the frame number, not a running sum, so pieces rendered
            // separately join exactly: frame 22050 at 44100 Hz is 0.5 s.
            out[i] = toSample(generator_(static_cast<double>(frame) / sampleRate_));
        } else {
            out[i] = samples_[frame];
        }
    }
}

std::vector<std::int16_t> AudioClip::renderAll() const {
    if (!generator_) return samples_;
    std::vector<std::int16_t> all(frames_);
    render(0, all);
    return all;
}

engine::Status AudioClip::validate() const {
    if (name_.empty() || !engine::DataFiles::isSafeName(name_))
        return engine::Status::error("audio clip '" + name_ +
                                     "': expected a plain name (letters, digits, - _ . space)");
    if (sampleRate_ < kMinSampleRate || sampleRate_ > kMaxSampleRate)
        return engine::Status::error(
            "audio clip '" + name_ + "': sample rate " + std::to_string(sampleRate_) + " outside " +
            std::to_string(kMinSampleRate) + ".." + std::to_string(kMaxSampleRate));
    if (length() > kMaxClipSeconds + 1e-3f)
        return engine::Status::error("audio clip '" + name_ + "': longer than " +
                                     std::to_string(static_cast<int>(kMaxClipSeconds)) + " s");
    return engine::Status::ok();
}

}  // namespace audio
