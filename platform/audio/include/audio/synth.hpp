#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_clip.hpp"

// Sounds made at start-up instead of loaded from files: tones and sweeps, noise bursts and
// simple melodies, as 16-bit mono PCM at kSampleRate. Everything is deterministic (noise from
// its own seed), and any input is accepted: lengths are clamped to 0..kMaxClipSeconds,
// frequencies to the audible range below the Nyquist limit, levels to 0..1, NaN reads 0.
namespace audio::synth {

enum class Wave { Sine, Square, Triangle, Saw };

// Attack, decay and release in seconds; sustain is the level held between decay and release.
// When they do not fit in a sound they are shortened in proportion.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.02f;
};

struct Tone {
    float frequency = 440.0f;
    float endFrequency = 0.0f;  // > 0: glides there over the tone (exponentially)
    float seconds = 0.2f;
    float amplitude = 0.5f;
    Wave wave = Wave::Sine;
    Envelope envelope{};
};

struct Noise {
    float seconds = 0.2f;
    float amplitude = 0.5f;
    float fadePerSecond = 12.0f;  // exponential fall of the level
    float smoothing = 0.0f;       // 0 white .. 0.99 dull (one-pole low pass)
    std::uint32_t seed = 1;
};

// A note by MIDI number (69 is A4, 440 Hz), or a rest (midi < 0), lasting `beats`.
struct Note {
    int midi = 69;
    float beats = 1.0f;
};

struct Melody {
    std::vector<Note> notes;
    float beatsPerMinute = 120.0f;
    float amplitude = 0.3f;
    Wave wave = Wave::Square;
    Envelope envelope{0.005f, 0.05f, 0.7f, 0.03f};
};

std::vector<std::int16_t> tone(const Tone& tone);
std::vector<std::int16_t> noise(const Noise& noise);
std::vector<std::int16_t> melody(const Melody& melody);

float midiToFrequency(int midi);

// Notes written as text: "C4 E4 G4:2 R Bb3:0.5 F#5", a name A..G, an optional '#' or 'b', an
// octave -1..9, an optional ":beats" (1 when left out); "R" is a rest. nullopt with `error`
// naming the token when the text is not of that form.
std::optional<std::vector<Note>> parseNotes(std::string_view text, std::string& error);

// Adds `layer` into `base` from sample `offset` on at `gain`, saturating; `base` grows to fit.
void mixInto(std::vector<std::int16_t>& base, std::span<const std::int16_t> layer,
             std::size_t offset = 0, float gain = 1.0f);

}  // namespace audio::synth
