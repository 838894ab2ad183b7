#include "frontend/sound_bank.hpp"

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_system.hpp"
#include "audio/synth.hpp"

namespace {

namespace synth = audio::synth;

// A clip whose samples are made the first time a backend renders it.
audio::AudioClip lazyClip(std::string name, float seconds,
                          std::function<std::vector<std::int16_t>()> make) {
    auto cache = std::make_shared<std::vector<std::int16_t>>();
    auto made = std::make_shared<bool>(false);
    return audio::AudioClip(std::move(name), seconds, [=](double t) -> float {
        if (!*made) {
            *cache = make();
            *made = true;
        }
        const auto i = static_cast<std::size_t>(t * audio::kSampleRate);
        return i < cache->size() ? (*cache)[i] / 32768.0f : 0.0f;
    });
}

// A tune: a lead line over a bass line, both as note text.
std::vector<std::int16_t> tune(const char* lead, const char* bass, float bpm, synth::Wave wave) {
    std::string error;
    synth::Melody top{synth::parseNotes(lead, error).value_or(std::vector<synth::Note>{}), bpm,
                      0.22f, wave};
    synth::Melody low{synth::parseNotes(bass, error).value_or(std::vector<synth::Note>{}), bpm,
                      0.18f, synth::Wave::Triangle};
    std::vector<std::int16_t> out = synth::melody(low);
    synth::mixInto(out, synth::melody(top));
    return out;
}

float beatsOf(const char* notes) {
    std::string error;
    float beats = 0.0f;
    for (const auto& n : synth::parseNotes(notes, error).value_or(std::vector<synth::Note>{}))
        beats += n.beats;
    return beats;
}

struct Piece {
    const char* name;
    const char* lead;
    const char* bass;
    float bpm;
    synth::Wave wave;
};

constexpr Piece kPieces[] = {
    {"music0",
     "C5 E5 G5 E5 F5 A5 G5:2 E5 G5 C6 G5 F5 D5 C5:2 C5 E5 G5 E5 F5 A5 G5:2 B4 D5 F5 D5 C5:4",
     "C3:2 G2:2 F2:2 C3:2 C3:2 G2:2 F2:2 C3:2 C3:2 G2:2 F2:2 C3:2 G2:2 G2:2 C3:4", 132.0f,
     synth::Wave::Square},
    {"music1",
     "G4 B4 D5 B4 C5 E5 D5:2 B4 D5 G5 D5 C5 A4 G4:2 G4 B4 D5 G5 E5 C5 D5:2 F#4 A4 D5 A4 G4:4",
     "G2:2 D3:2 C3:2 G2:2 G2:2 D3:2 C3:2 G2:2 E2:2 C3:2 D3:2 D3:2 D3:2 D3:2 G2:4", 124.0f,
     synth::Wave::Triangle},
    {"music2",
     "A4 C5 E5 A5 G5 E5 C5:2 D5 F5 A5 F5 E5 C5 A4:2 A4 C5 E5 A5 B5 G5 E5:2 E5 D5 C5 B4 A4:4",
     "A2:2 E3:2 D3:2 A2:2 D3:2 A2:2 E3:2 E3:2 A2:2 E3:2 G2:2 E3:2 E3:2 E3:2 A2:4", 140.0f,
     synth::Wave::Saw},
    {"search", "E5 R G5 R E5 R D5 R C5 R D5 R E5:2 R:2 E5 R G5 R A5 R G5 R E5 R D5 R C5:2 R:2",
     "C3:4 G2:4 A2:4 G2:4 C3:4 G2:4 F2:4 G2:4", 110.0f, synth::Wave::Sine},
    {"end", "G4 C5 E5 G5:2 E5 G5 C6:4 R B5 G5 E5 C6:6", "C3:4 G2:4 F2:4 C3:6", 100.0f,
     synth::Wave::Square},
};

void addHitSounds(audio::AudioSystem& sound) {
    const float pitches[] = {180.0f, 150.0f, 220.0f};
    for (int i = 0; i < 3; ++i) {
        auto thump = synth::tone({pitches[i], pitches[i] * 0.4f, 0.16f, 0.7f, synth::Wave::Sine});
        synth::mixInto(
            thump, synth::noise({0.08f, 0.35f, 40.0f, 0.5f, static_cast<std::uint32_t>(i + 1)}));
        sound.addClip(audio::AudioClip("hit" + std::to_string(i + 1), std::move(thump)));
    }
    for (int i = 0; i < 2; ++i)
        sound.addClip(audio::AudioClip("punch" + std::to_string(i + 1),
                                       synth::noise({0.12f, 0.6f, 30.0f, 0.3f + 0.2f * i,
                                                     static_cast<std::uint32_t>(10 + i)})));
    sound.addClip(audio::AudioClip("throw", synth::noise({0.35f, 0.4f, 6.0f, 0.85f, 21})));
}

void addInterfaceSounds(audio::AudioSystem& sound) {
    sound.addClip(audio::AudioClip("button", synth::tone({880.0f, 0.0f, 0.06f, 0.4f})));
    sound.addClip(audio::AudioClip(
        "start", synth::tone({440.0f, 880.0f, 0.3f, 0.4f, synth::Wave::Triangle})));
    sound.addClip(audio::AudioClip(
        "build", synth::tone({660.0f, 990.0f, 0.15f, 0.35f, synth::Wave::Square})));
    sound.addClip(audio::AudioClip("buildFail",
                                   synth::tone({300.0f, 150.0f, 0.3f, 0.35f, synth::Wave::Saw})));
}

}  // namespace

void installSoundBank(engine::Device& device) {
    auto* sound = device.findSystem<audio::AudioSystem>();
    if (sound == nullptr) {
        device.log().error("No audio layer: the game's sounds are not made");
        return;
    }
    for (const Piece& p : kPieces) {
        const float seconds = std::max(beatsOf(p.lead), beatsOf(p.bass)) * 60.0f / p.bpm;
        sound->addClip(
            lazyClip(p.name, seconds, [p] { return tune(p.lead, p.bass, p.bpm, p.wave); }));
    }
    addHitSounds(*sound);
    addInterfaceSounds(*sound);
}
