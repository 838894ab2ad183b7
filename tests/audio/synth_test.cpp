/*
 * Checks the generated sounds by measuring their samples, without comparing them to stored audio.
 * Small helpers count wave cycles, find the loudest sample and sum the energy, and the tests use
 * them on tones, glides, noise and melodies. Later tests cover unusable input, mixing, MIDI pitch
 * and the text form of notes, where a parameterised suite runs valid and refused texts through the
 * same check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>

#include "audio/synth.hpp"

namespace audio::synth {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Sign changes from negative to non-negative: one per cycle of a clean wave.
int rises(std::span<const std::int16_t> samples) {
    int count = 0;
    // Counting starts at the second sample, because each step compares a pair. The same loop
    // leaves empty or single-sample input at 0.
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) ++count;
    return count;
}

int peak(std::span<const std::int16_t> samples) {
    int high = 0;
    // Widening to int first leaves room for the magnitude of -32768, which a 16-bit value cannot
    // hold.
    for (std::int16_t s : samples) high = std::max(high, std::abs(static_cast<int>(s)));
    return high;
}

double energy(std::span<const std::int16_t> samples) {
    double sum = 0.0;
    // The sum is kept in double because full-scale squares are about a billion each and a few of
    // them would overflow an int.
    for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return sum;
}

TEST(Synth, AToneHasItsLengthPitchAndLevelAndFadesAtBothEnds) {
    const auto samples = tone(Tone{440.0f, 0.0f, 1.0f, 0.5f, Wave::Sine, Envelope{}});
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(kSampleRate));
    EXPECT_NEAR(rises(samples), 440, 1);
    // An amplitude of 0.5 is half of the 16-bit range, about 16384. The tolerance allows for
    // samples that miss the exact crest.
    EXPECT_NEAR(peak(samples), 16384, 200);
    EXPECT_EQ(samples.front(), 0);
    EXPECT_LT(std::abs(samples.back()), 200);
}

TEST(Synth, EveryWaveKeepsItsPitch) {
    for (Wave wave : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw}) {
        const auto samples = tone(Tone{220.0f, 0.0f, 0.5f, 0.8f, wave, Envelope{}});
        // 220 Hz for half a second makes 110 cycles, and each shape must cross zero upwards once
        // per cycle for the count to hold.
        EXPECT_NEAR(rises(samples), 110, 2) << static_cast<int>(wave);
        EXPECT_LE(peak(samples), 32767);
    }
}

TEST(Synth, AGlideEndsAtItsEndFrequency) {
    const auto samples = tone(Tone{200.0f, 800.0f, 1.0f, 0.5f, Wave::Sine, Envelope{}});
    const std::span<const std::int16_t> all(samples);
    const std::size_t tenth = samples.size() / 10;
    const int first = rises(all.first(tenth));
    const int last = rises(all.last(tenth));
    // The ranges fit a glide by equal ratios: from 200 to 800 Hz is a factor of 4, and a tenth of
    // the way gives 200 x 4^0.1, about 230 Hz. The average near 215 Hz makes about 21 cycles in
    // 0.1 s.
    EXPECT_NEAR(first, 21, 3);  // about 200..230 Hz over 0.1 s
    EXPECT_NEAR(last, 76, 4);   // about 700..800 Hz
}

TEST(Synth, NoiseIsRepeatableAndFades) {
    const Noise burst{0.3f, 0.8f, 12.0f, 0.0f, 7};
    const auto a = noise(burst);
    EXPECT_EQ(a, noise(burst));
    Noise other = burst;
    other.seed = 8;
    EXPECT_NE(a, noise(other));
    const std::span<const std::int16_t> all(a);
    // Comparing the first and last tenth shows the decay without depending on single random
    // samples.
    EXPECT_GT(energy(all.first(a.size() / 10)), 10.0 * energy(all.last(a.size() / 10)));
    Noise dull = burst;
    dull.smoothing = 0.95f;
    // Smoothing flattens quick changes, so the signal crosses zero far less often than the same
    // burst without it.
    EXPECT_LT(rises(noise(dull)), rises(a) / 4);
}

TEST(Synth, AMelodyLastsItsBeatsAndRestsAreSilent) {
    Melody m;
    m.beatsPerMinute = 120.0f;  // half a second a beat
    // A note number of -1 is a rest. The four beats take 2 s: C4 for the first half second,
    // silence for the next, and G4 for the last whole second.
    m.notes = {{60, 1.0f}, {-1, 1.0f}, {67, 2.0f}};
    const auto samples = melody(m);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(2 * kSampleRate));
    const std::span<const std::int16_t> all(samples);
    const auto rest = all.subspan(kSampleRate / 2, kSampleRate / 2);
    EXPECT_EQ(peak(rest), 0);
    // The expected count is frequency times duration, 261.6 x 0.5, or about 131 cycles.
    EXPECT_NEAR(rises(all.first(kSampleRate / 2)), 131, 2);  // C4, 261.6 Hz
    EXPECT_NEAR(rises(all.last(kSampleRate)), 392, 2);       // G4 for a second
}

TEST(Synth, AnyInputGivesASoundOrSilenceNeverACrash) {
    EXPECT_TRUE(tone(Tone{.seconds = kNaN}).empty());
    EXPECT_TRUE(tone(Tone{.seconds = -1.0f}).empty());
    // A bad frequency or amplitude must not change the length: 0.1 s still gives a tenth of the
    // sample rate.
    EXPECT_EQ(
        tone(Tone{.frequency = kNaN, .endFrequency = kNaN, .seconds = 0.1f, .amplitude = kNaN})
            .size(),
        static_cast<std::size_t>(kSampleRate / 10));
    EXPECT_LE(peak(tone(Tone{
                  .frequency = 1e9f, .seconds = 0.1f, .amplitude = 50.0f, .wave = Wave::Square})),
              32767);
    // A millisecond is 44.1 samples and gives 44. The envelope's times are far longer than the
    // tone, so they have to be fitted into it without reading or writing past its end.
    EXPECT_EQ(tone(Tone{440.0f, 0.0f, 0.001f, 0.5f, Wave::Sine, Envelope{5, 5, 2, 5}}).size(), 44u);
    EXPECT_TRUE(noise(Noise{.seconds = kNaN}).empty());
    Melody silly;
    silly.beatsPerMinute = kNaN;
    // The three notes combine a pitch far outside the MIDI range, a length that is no number and a
    // negative length. Together with the bad tempo they still have to give a finite half second.
    silly.notes = {{500, 1.0f}, {60, kNaN}, {60, -2.0f}};
    EXPECT_EQ(melody(silly).size(), static_cast<std::size_t>(kSampleRate / 2));
}

TEST(Synth, MixingAddsSaturatesAndGrows) {
    std::vector<std::int16_t> base{1000, 30000, -30000};
    const std::vector<std::int16_t> layer{10, 10000, -10000, 5};
    mixInto(base, layer, 0);
    // 30000 + 10000 exceeds the 16-bit range and stays at 32767, and the negative sum stops at
    // -32768 in the same way. The base grows by one sample to hold the longer layer.
    EXPECT_THAT(base, ::testing::ElementsAre(1010, 32767, -32768, 5));
    mixInto(base, layer, 5, 0.5f);
    // Starting at index 5 leaves a gap at index 4, which is filled with silence. The layer is
    // halved on the way in, so 10 becomes 5 and its last 5 ends as 2.
    EXPECT_THAT(base, ::testing::ElementsAre(1010, 32767, -32768, 5, 0, 5, 5000, -5000, 2));
}

TEST(Synth, MidiNumbersMapToConcertPitch) {
    // Note 69 is the A at 440 Hz. Twelve steps up double it to 880, and nine steps down give 440 /
    // 2^(9/12), about 261.63 Hz for note 60.
    EXPECT_FLOAT_EQ(midiToFrequency(69), 440.0f);
    EXPECT_FLOAT_EQ(midiToFrequency(81), 880.0f);
    EXPECT_NEAR(midiToFrequency(60), 261.63f, 0.01f);
}

struct NoteCase {
    const char* text;
    std::vector<Note> expected;  // empty: refused
};

// The case's text names the test: printed as bytes, it named each test by a pointer.
void PrintTo(const NoteCase& c, std::ostream* out) {
    *out << '"';
    // A tab is written as its escape so that it stays visible in the test's printed text.
    for (const char* ch = c.text; *ch != '\0'; ++ch)
        *out << (*ch == '\t' ? "\\t" : std::string(1, *ch));
    *out << '"';
}

class NoteText : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NoteText, ParsesOrNamesTheBadToken) {
    std::string error;
    const auto notes = parseNotes(GetParam().text, error);
    // An empty list stands for a refusal here, so a valid text without notes cannot be a case. It
    // has its own check in the test after this suite.
    if (GetParam().expected.empty()) {
        EXPECT_FALSE(notes) << GetParam().text;
        EXPECT_NE(error.find("note "), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(notes) << error;
    ASSERT_EQ(notes->size(), GetParam().expected.size());
    for (std::size_t i = 0; i < notes->size(); ++i) {
        EXPECT_EQ((*notes)[i].midi, GetParam().expected[i].midi) << i;
        EXPECT_FLOAT_EQ((*notes)[i].beats, GetParam().expected[i].beats) << i;
    }
}

// A note without ":beats" lasts one beat, and spaces or tabs separate notes. C-1 and G9 are the
// ends of the MIDI range, 0 and 127. One step beyond is refused: G#9 would be 128, and Cb-1 would
// be -1, the number that marks a rest. Letters must be capitals, and a colon needs a length above
// zero after it.
INSTANTIATE_TEST_SUITE_P(Cases, NoteText,
                         ::testing::Values(NoteCase{"C4 A4", {{60, 1}, {69, 1}}},
                                           NoteCase{"  C#4:2\tBb3:0.5  ", {{61, 2}, {58, 0.5f}}},
                                           NoteCase{"R:2 C-1 G9", {{-1, 2}, {0, 1}, {127, 1}}},
                                           NoteCase{"H4", {}}, NoteCase{"C10", {}},
                                           NoteCase{"C4:0", {}}, NoteCase{"C4:x", {}},
                                           NoteCase{"C4:", {}}, NoteCase{"Cb-1", {}},
                                           NoteCase{"G#9", {}}, NoteCase{"c4", {}},
                                           NoteCase{"C", {}}, NoteCase{"C4 E4 Q", {}}));

TEST(NoteTextErrors, NameThePlaceOfTheBadToken) {
    std::string error;
    EXPECT_FALSE(parseNotes("C4 E4 Q", error));
    // Places are counted from 1, so the third token is called note 3.
    EXPECT_NE(error.find("note 3 'Q'"), std::string::npos) << error;
    // Empty text is valid and gives an empty list. Calling value() would throw if it were refused
    // instead.
    EXPECT_TRUE(parseNotes("", error).value().empty());
}

}  // namespace
}  // namespace audio::synth
