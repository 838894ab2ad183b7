/*
 * Reads melodies written as text into notes. parseNotes splits the text at white space and hands
 * each token to parseNote, which parses the pitch before the colon and the beats after it. The
 * helpers report failure only as nullopt; parseNotes alone writes the message, and one bad token
 * discards the whole result.
 */
#include <cctype>
#include <charconv>
#include <cmath>

#include "audio/synth.hpp"

namespace audio::synth {
namespace {

// Semitones above C of the note letters A..G.
constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};

std::optional<float> parseBeats(std::string_view text) {
    float beats = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), beats);
    // Checking end refuses trailing characters, as in "2x", and isfinite refuses "inf", which
    // from_chars accepts.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(beats) ||
        beats <= 0.0f)
        return std::nullopt;
    return beats;
}

// "C#4", "Bb-1", "R": the MIDI number (-1 for a rest).
std::optional<int> parsePitch(std::string_view text) {
    if (text == "R") return -1;
    if (text.empty()) return std::nullopt;
    const char letter = text.front();
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitones[letter - 'A'];
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '#' || text.front() == 'b')) {
        semitone += text.front() == '#' ? 1 : -1;
        text.remove_prefix(1);
    }
    int octave = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), octave);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || octave < -1 ||
        octave > 9)
        return std::nullopt;
    // C4 gives 5 * 12 + 0 = 60 and Bb3 gives 4 * 12 + 10 = 58. An accidental may cross the octave:
    // Cb4 is 59.
    const int midi = (octave + 1) * 12 + semitone;
    // Cb-1 works out at -1, which would otherwise pass for a rest, and G#9 at 128; both are
    // refused.
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

std::optional<Note> parseNote(std::string_view token) {
    const auto colon = token.find(':');
    // Without a colon substr takes the whole token, and beats stay 1.
    const auto pitch = parsePitch(token.substr(0, colon));
    if (!pitch) return std::nullopt;
    Note note{*pitch, 1.0f};
    if (colon != std::string_view::npos) {
        const auto beats = parseBeats(token.substr(colon + 1));
        if (!beats) return std::nullopt;
        note.beats = *beats;
    }
    return note;
}

}  // namespace

// Blank text succeeds with an empty list, and error is written only on failure.
std::optional<std::vector<Note>> parseNotes(std::string_view text, std::string& error) {
    std::vector<Note> notes;
    std::size_t at = 0;
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        const std::string_view token = text.substr(at, end - at);
        const auto note = parseNote(token);
        if (!note) {
            error = "note " + std::to_string(notes.size() + 1) + " '" + std::string(token) +
                    "': expected a name A..G, an optional # or b, an octave -1..9 and an "
                    "optional :beats, or R for a rest";
            return std::nullopt;
        }
        notes.push_back(*note);
        at = end;
    }
    return notes;
}

}  // namespace audio::synth
