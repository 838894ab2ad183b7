#include "frontend/sound_bank.hpp"

#include <algorithm>
#include <cstring>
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

std::vector<synth::Note> notesOf(const char* text) {
    std::string error;
    return synth::parseNotes(text, error).value_or(std::vector<synth::Note>{});
}

float beatsOf(const char* notes) {
    float beats = 0.0f;
    for (const auto& n : notesOf(notes)) beats += n.beats;
    return beats;
}

// The drum kit every piece shares: a falling sine for the kick, a noise burst over a short
// tone for the snare, a bright tick for the hi-hat.
struct DrumKit {
    std::vector<std::int16_t> kick, snare, hat;
};

DrumKit makeKit() {
    DrumKit kit;
    kit.kick =
        synth::tone({150.0f, 45.0f, 0.16f, 0.45f, synth::Wave::Sine, {0.001f, 0.0f, 1.0f, 0.06f}});
    kit.snare = synth::noise({0.14f, 0.22f, 22.0f, 0.25f, 7});
    synth::mixInto(kit.snare, synth::tone({220.0f, 160.0f, 0.07f, 0.15f, synth::Wave::Triangle}));
    kit.hat = synth::noise({0.04f, 0.09f, 70.0f, 0.0f, 3});
    return kit;
}

void addHit(std::vector<std::int16_t>& out, const DrumKit& kit, char hit, std::size_t at) {
    switch (hit) {
        case 'K':
            synth::mixInto(out, kit.kick, at);
            break;
        case 'S':
            synth::mixInto(out, kit.snare, at);
            break;
        case 'h':
            synth::mixInto(out, kit.hat, at);
            break;
        case 'X':  // kick and hi-hat together
            synth::mixInto(out, kit.kick, at);
            synth::mixInto(out, kit.hat, at);
            break;
        default:  // '.': a rest
            break;
    }
}

// A beat of `seconds`: `pattern` gives one hit per eighth note ('K' kick, 'S' snare, 'h'
// hi-hat, 'X' kick and hi-hat, '.' rest) and repeats to the end; the last tail is cut so
// that the piece loops on time.
std::vector<std::int16_t> beat(const char* pattern, float bpm, float seconds) {
    const DrumKit kit = makeKit();
    const std::size_t total = static_cast<std::size_t>(seconds * audio::kSampleRate);
    const double eighth = 30.0 / bpm * audio::kSampleRate;
    const std::size_t steps = std::strlen(pattern);
    std::vector<std::int16_t> out(total, 0);
    for (std::size_t i = 0; steps > 0 && static_cast<double>(i) * eighth < total; ++i)
        addHit(out, kit, pattern[i % steps], static_cast<std::size_t>(i * eighth));
    out.resize(total);
    return out;
}

struct Piece {
    const char* name;
    const char* lead;
    const char* bass;
    const char* drums;
    float bpm;
    synth::Wave wave;
};

float lengthOf(const Piece& p) {
    return std::max(beatsOf(p.lead), beatsOf(p.bass)) * 60.0f / p.bpm;
}

// A piece: a lead line over a plucked bass line and a beat.
std::vector<std::int16_t> render(const Piece& p) {
    synth::Melody top{notesOf(p.lead), p.bpm, 0.2f, p.wave, {0.004f, 0.06f, 0.55f, 0.04f}};
    synth::Melody low{
        notesOf(p.bass), p.bpm, 0.2f, synth::Wave::Triangle, {0.003f, 0.12f, 0.35f, 0.05f}};
    std::vector<std::int16_t> out = beat(p.drums, p.bpm, lengthOf(p));
    synth::mixInto(out, synth::melody(low));
    synth::mixInto(out, synth::melody(top), 0, 0.8f);
    return out;
}

// Bright, bouncy tunes in major keys for the menu and matches, a lighter one while a room is
// sought, and a short fanfare to close a match. The bass lines are chord roots.
constexpr Piece kPieces[] = {
    {"music0",
     "C5 E5 G5 E5 F5 A5 G5:2 E5 G5 C6 G5 F5 D5 C5:2 C5 E5 G5 E5 F5 A5 G5:2 B4 D5 F5 D5 C5:4",
     "C3:2 G2:2 F2:2 C3:2 C3:2 G2:2 F2:2 C3:2 C3:2 G2:2 F2:2 C3:2 G2:2 G2:2 C3:4", "XhShKKSh",
     132.0f, synth::Wave::Square},
    {"music1",
     "G4 B4 D5 B4 C5 E5 D5:2 B4 D5 G5 D5 C5 A4 G4:2 G4 B4 D5 G5 E5 C5 D5:2 F#4 A4 D5 A4 G4:4",
     "G2:2 D3:2 C3:2 G2:2 G2:2 D3:2 C3:2 G2:2 E2:2 C3:2 D3:2 D3:2 D3:2 D3:2 G2:4", "XhShXhSS",
     124.0f, synth::Wave::Triangle},
    {"music2",
     "F5 A5 C6 A5 Bb5 G5 A5:2 G5 E5 C5 E5 F5 G5 A5:2 F5 A5 C6 D6 C6 A5 G5:2 E5 G5 Bb5 G5 F5:4",
     "F2:2 Bb2:2 C3:2 F2:2 F2:2 Bb2:2 C3:2 C3:2 F2:2 Bb2:2 C3:2 F2:2 C3:2 C3:2 F2:4",
     "KhShKhShKKShKhSS", 140.0f, synth::Wave::Saw},
    {"search", "E5 R G5 R E5 R D5 R C5 R D5 R E5:2 R:2 E5 R G5 R A5 R G5 R E5 R D5 R C5:2 R:2",
     "C3:4 G2:4 A2:4 G2:4 C3:4 G2:4 F2:4 G2:4", "h.h.h.S.", 110.0f, synth::Wave::Sine},
    {"end", "G4 C5 E5 G5:2 E5 G5 C6:4 R B5 G5 E5 C6:6", "C3:4 G2:4 F2:4 C3:6", "K.S.K.S.K.S.KSSS",
     100.0f, synth::Wave::Square},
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

// A few quick notes: the interface jingles.
std::vector<std::int16_t> jingle(const char* notes, float bpm, synth::Wave wave) {
    return synth::melody({notesOf(notes), bpm, 0.35f, wave, {0.002f, 0.03f, 0.6f, 0.03f}});
}

void addInterfaceSounds(audio::AudioSystem& sound) {
    // A bubbly pop: a quick upward chirp over a soft click.
    auto pop = synth::tone({520.0f, 1250.0f, 0.07f, 0.4f, synth::Wave::Sine});
    synth::mixInto(pop, synth::noise({0.01f, 0.12f, 200.0f, 0.6f, 5}));
    sound.addClip(audio::AudioClip("button", std::move(pop)));
    sound.addClip(audio::AudioClip(
        "start", jingle("C5:0.5 E5:0.5 G5:0.5 C6:1.5", 480.0f, synth::Wave::Square)));
    sound.addClip(
        audio::AudioClip("build", jingle("G5:0.5 C6:1.5", 400.0f, synth::Wave::Triangle)));
    sound.addClip(audio::AudioClip("buildFail", jingle("E4:1 C4:2", 300.0f, synth::Wave::Saw)));
}

}  // namespace

void installSoundBank(engine::Device& device) {
    auto* sound = device.findSystem<audio::AudioSystem>();
    if (sound == nullptr) {
        device.log().error("No audio layer: the game's sounds are not made");
        return;
    }
    for (const Piece& p : kPieces)
        sound->addClip(lazyClip(p.name, lengthOf(p), [p] { return render(p); }));
    addHitSounds(*sound);
    addInterfaceSounds(*sound);
}
