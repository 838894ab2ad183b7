/*
 * Converts a recorded match to JSON and back, and moves input between a device and the recording.
 * For a recording, captureReplaySettings and InputRecorder fill a Replay, keepHashes adds the
 * state hashes and writeReplay saves it. For a playback, readReplay checks types and ranges,
 * applyReplaySettings prepares the device, InputPlayer feeds one frame per call and replayMismatch
 * compares the hashes reached. The reading helpers throw on the first bad value, and
 * replayFromJson turns that into an error text.
 */
#include "replay.hpp"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "match/game_modes.hpp"
#include "match/input_keys.hpp"
#include "match/match_record.hpp"
#include "match/menu_play.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/state_hash.hpp"
#include "net/limits.hpp"
#include "net/untrusted_text.hpp"
#include "ui/pointer_state.hpp"

namespace {

using json = nlohmann::json;
using Kind = ui::UiSystem::InputKind;

constexpr std::string_view kFormat = "brawl-replay";
// Must match exactly when a file is read, so raising it makes existing recordings unreadable.
constexpr int kVersion = 1;
// 512 MiB, or 536,870,912 bytes. The size is compared before the file is loaded, which bounds the
// memory spent on reading it.
constexpr std::uintmax_t kMaxFileBytes = 512ull << 20;
// At 60 frames a second this is about 46 hours of play.
constexpr std::size_t kMaxFrames = 10'000'000;
constexpr std::size_t kMaxTextBytes = 256;
constexpr double kMaxCoordinate = 1e6;
constexpr int kMaxScreenSide = 16384;
constexpr float kMaxDpi = 2000.0f;
// 16,777,216, a shared ceiling for counts and settings that fits easily in an int.
constexpr int kMaxFact = 1 << 24;

// Serves both writing and reading, so these words are part of the file format, and renaming one
// makes older recordings fail. A new kind needs a row here and a larger array size; without a row
// it is written as "?", which kindNamed does not find on reading.
constexpr std::array<std::pair<Kind, std::string_view>, 6> kKinds{{{Kind::Down, "down"},
                                                                   {Kind::Move, "move"},
                                                                   {Kind::Up, "up"},
                                                                   {Kind::Text, "text"},
                                                                   {Kind::Backspace, "backspace"},
                                                                   {Kind::Submit, "submit"}}};

std::string_view kindName(Kind kind) {
    for (const auto& [k, name] : kKinds)
        if (k == kind) return name;
    return "?";
}

std::optional<Kind> kindNamed(std::string_view name) {
    for (const auto& [k, n] : kKinds)
        if (n == name) return k;
    return std::nullopt;
}

bool isPointer(Kind kind) {
    return kind == Kind::Down || kind == Kind::Move || kind == Kind::Up;
}

// Gives lists such as ["down", 0, 12.5, 40.0], ["text", "a"] and ["submit"]. readEvent insists on
// exactly these lengths for each kind, so the two must change together.
json eventJson(const ui::UiSystem::InputEvent& e) {
    if (isPointer(e.kind)) return {kindName(e.kind), e.pointer, e.position.x, e.position.y};
    if (e.kind == Kind::Text) return {kindName(e.kind), e.text};
    return {kindName(e.kind)};
}

// Leaves out whatever is at rest, so a quiet frame holds nothing but "dt", and readFrame fills the
// gaps with the same resting values. A float widens to double without loss, so the frame time read
// back equals the recorded one.
json frameJson(const Replay::Frame& f) {
    json out = {{"dt", f.dt}};
    if (!f.input.empty()) {
        json input = json::array();
        for (const auto& e : f.input) input.push_back(eventJson(e));
        out["in"] = std::move(input);
    }
    // A connected stick is written even when centred, because the connection itself is part of the
    // input.
    if (f.stick != glm::vec2(0.0f) || f.stickConnected)
        out["stick"] = {f.stick.x, f.stick.y, f.stickConnected};
    if (f.back) out["back"] = true;
    if (f.screen) out["screen"] = {f.screen->width, f.screen->height, f.screen->dpi};
    return out;
}

// A failed check throws this, caught once at the top with the path to the field.
struct Fault {
    std::string what;
};

[[noreturn]] void fail(std::string what) {
    throw Fault{std::move(what)};
}

// The `where` prefix places the fault, as in "frame 3: 'dt' is missing", and is empty at the top
// level. The result refers into `object`, which therefore has to outlive it.
const json& field(const json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) fail(fmt::format("{}'{}' is missing", where, key));
    return *it;
}

double number(const json& value, const std::string& what, double lowest, double highest) {
    if (!value.is_number()) fail(what + " must be a number");
    const double v = value.get<double>();
    // Both limits are allowed values. NaN makes the two comparisons false, so it takes the
    // isfinite test to refuse it.
    if (!std::isfinite(v) || v < lowest || v > highest)
        fail(fmt::format("{} must be between {} and {}", what, lowest, highest));
    return v;
}

// Refuses 3.0 as well as 3.5, since both are stored as floating point. The range is tested on the
// double before the cast, so 5000000000 gives a message instead of overflowing an int.
int integer(const json& value, const std::string& what, int lowest, int highest) {
    if (!value.is_number_integer()) fail(what + " must be a whole number");
    return static_cast<int>(number(value, what, lowest, highest));
}

const json& array(const json& value, const std::string& what, std::size_t lowest,
                  std::size_t highest) {
    if (!value.is_array() || value.size() < lowest || value.size() > highest)
        fail(fmt::format("{} must be a list of {} to {} items", what, lowest, highest));
    return value;
}

// A missing key means false, which matches frameJson leaving `back` out. A key that is there must
// hold a real boolean; 0 or null is refused.
bool flag(const json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return false;
    if (!it->is_boolean()) fail(fmt::format("{}'{}' must be true or false", where, key));
    return it->get<bool>();
}

// The limit is in bytes and is tested first, so textFault only has to look at text of a bounded
// length. An empty answer from it means there is no fault.
std::string text(const json& value, const std::string& what, std::size_t maxBytes) {
    if (!value.is_string()) fail(what + " must be text");
    std::string s = value.get<std::string>();
    if (s.size() > maxBytes) fail(fmt::format("{} is longer than {} bytes", what, maxBytes));
    if (const std::string_view fault = net::textFault(s); !fault.empty())
        fail(fmt::format("{}: {}", what, fault));
    return s;
}

ui::UiSystem::InputEvent readEvent(const json& value, const std::string& where) {
    // The loose check of 1 to 4 items comes first so that e[0] exists. Once the kind is known, the
    // exact length is checked before further items are read, because indexing a const list past
    // its end is undefined.
    const json& e = array(value, where, 1, 4);
    if (!e[0].is_string()) fail(where + " must start with the kind of input");
    const auto kind = kindNamed(e[0].get<std::string>());
    if (!kind) fail(fmt::format("{}: unknown kind '{}'", where, e[0].get<std::string>()));
    // Pointer 0, position zero and empty text stay in place for the kinds that carry none of them.
    ui::UiSystem::InputEvent event{*kind, 0, glm::vec2(0.0f), {}};
    if (isPointer(*kind)) {
        array(e, where, 4, 4);
        event.pointer = integer(e[1], where + " pointer", 0, ui::PointerState::kMaxPointers - 1);
        event.position = {number(e[2], where + " x", -kMaxCoordinate, kMaxCoordinate),
                          number(e[3], where + " y", -kMaxCoordinate, kMaxCoordinate)};
    } else if (*kind == Kind::Text) {
        array(e, where, 2, 2);
        event.text = text(e[1], where + " text", kMaxTextBytes);
    } else {
        array(e, where, 1, 1);
    }
    return event;
}

Replay::Screen readScreen(const json& value, const std::string& where) {
    const json& s = array(value, where, 3, 3);
    return {integer(s[0], where + " width", 1, kMaxScreenSide),
            integer(s[1], where + " height", 1, kMaxScreenSide),
            static_cast<float>(number(s[2], where + " dpi", 1.0, kMaxDpi))};
}

Replay::Frame readFrame(const json& value, std::size_t index) {
    const std::string where = fmt::format("frame {}: ", index);
    if (!value.is_object()) fail(where + "must be an object");
    Replay::Frame f;
    f.dt = static_cast<float>(number(field(value, "dt", where), where + "'dt'", 0.0, 1.0));
    // Tested after the cast to float: 1e-60 is above 0 as a double and passes the range check, but
    // becomes 0.0f here.
    if (!(f.dt > 0.0f)) fail(where + "'dt' must be above 0");
    // The list may be no longer than the queue of the UI system that will receive these events.
    if (const auto it = value.find("in"); it != value.end()) {
        array(*it, where + "'in'", 0, ui::UiSystem::kMaxQueuedEvents);
        for (std::size_t i = 0; i < it->size(); ++i)
            f.input.push_back(readEvent((*it)[i], fmt::format("{}input {}", where, i)));
    }
    if (const auto it = value.find("stick"); it != value.end()) {
        const json& s = array(*it, where + "'stick'", 3, 3);
        f.stick = {number(s[0], where + "stick x", -1.0, 1.0),
                   number(s[1], where + "stick y", -1.0, 1.0)};
        if (!s[2].is_boolean()) fail(where + "the stick's third item must be true or false");
        f.stickConnected = s[2].get<bool>();
    }
    f.back = flag(value, "back", where);
    // Left empty when the key is absent, which means that the screen is as it was in the frame
    // before.
    if (const auto it = value.find("screen"); it != value.end())
        f.screen = readScreen(*it, where + "'screen'");
    return f;
}

std::vector<std::string> readHashes(const json& value) {
    std::vector<std::string> out;
    // The check sits in the loop condition, so it runs before value[0] is touched, and an empty
    // list passes it and gives no hashes. It is repeated on each round but costs only a type and
    // size comparison.
    for (std::size_t i = 0; i < array(value, "'stateHashes'", 0, kMaxFrames).size(); ++i)
        out.push_back(text(value[i], fmt::format("state hash {}", i), 16));
    return out;
}

bool knownMode(const std::string& name) {
    for (const GameModeRules& mode : gameModes())
        if (mode.name == name) return true;
    return false;
}

Replay readWhole(const json& j) {
    if (!j.is_object()) fail("the file must hold one JSON object");
    // Format and version come before the other fields, so a foreign file is reported as such and
    // not by some missing field. A value that is not text simply compares unequal.
    if (const json& format = field(j, "format", ""); format != kFormat)
        fail(fmt::format("'format' must be \"{}\"", kFormat));
    if (integer(field(j, "version", ""), "'version'", 0, kMaxFact) != kVersion)
        fail(fmt::format("'version' must be {}", kVersion));
    Replay r;
    const json& seed = field(j, "seed", "");
    // The seed uses all 64 bits, so it cannot go through integer(). The parser stores whole
    // numbers from 0 up as unsigned; the second half accepts a signed value from JSON built in
    // code. 18446744073709551615 passes, while one more is parsed as floating point and refused.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<std::int64_t>() >= 0))
        fail("'seed' must be a whole number of at least 0");
    r.seed = seed.get<std::uint64_t>();
    r.mode = text(field(j, "mode", ""), "'mode'", 32);
    if (!knownMode(r.mode)) fail(fmt::format("'mode' \"{}\" is not a game mode", r.mode));
    r.name = text(field(j, "name", ""), "'name'", net::msg::kMaxNicknameLength);
    r.arenaIndex = integer(field(j, "arenaIndex", ""), "'arenaIndex'", 0, kMaxFact);
    // An absent flag reads as false here, although the struct's own default for both tutorial
    // flags is true.
    r.matchTutorialShown = flag(j, "matchTutorialShown", "");
    r.minionTutorialShown = flag(j, "minionTutorialShown", "");
    // Optional in the file: without it the struct's default of 1 stays.
    if (const auto it = j.find("menuPlayPresses"); it != j.end())
        r.menuPlayPresses = integer(*it, "'menuPlayPresses'", 0, kMaxFact);
    const json& facts = field(j, "facts", "");
    if (!facts.is_object()) fail("'facts' must be an object");
    r.processorCount = integer(field(facts, "processors", "facts: "), "'processors'", 1, kMaxFact);
    r.systemMemoryMB = integer(field(facts, "memoryMB", "facts: "), "'memoryMB'", 0, kMaxFact);
    r.graphicsMemoryMB =
        integer(field(facts, "graphicsMemoryMB", "facts: "), "'graphicsMemoryMB'", 0, kMaxFact);
    r.graphicsShaderLevel =
        integer(field(facts, "shaderLevel", "facts: "), "'shaderLevel'", 0, kMaxFact);
    const json& frames = array(field(j, "frames", ""), "'frames'", 1, kMaxFrames);
    r.frames.reserve(frames.size());
    // The index goes along so that a fault can name its frame, counted from 0.
    for (std::size_t i = 0; i < frames.size(); ++i) r.frames.push_back(readFrame(frames[i], i));
    if (const auto it = j.find("stateHashes"); it != j.end()) r.stateHashes = readHashes(*it);
    if (const auto it = j.find("endHash"); it != j.end()) r.endHash = text(*it, "'endHash'", 16);
    return r;
}

}  // namespace

// The keys are the ones readWhole looks up, so a field added here needs its counterpart there.
// Each inner pair starts with a string, which is what makes the library build an object and not a
// list.
json toJson(const Replay& r) {
    json frames = json::array();
    for (const auto& f : r.frames) frames.push_back(frameJson(f));
    return {{"format", kFormat},
            {"version", kVersion},
            {"seed", r.seed},
            {"mode", r.mode},
            {"name", r.name},
            {"arenaIndex", r.arenaIndex},
            {"matchTutorialShown", r.matchTutorialShown},
            {"minionTutorialShown", r.minionTutorialShown},
            {"menuPlayPresses", r.menuPlayPresses},
            {"facts",
             {{"processors", r.processorCount},
              {"memoryMB", r.systemMemoryMB},
              {"graphicsMemoryMB", r.graphicsMemoryMB},
              {"shaderLevel", r.graphicsShaderLevel}}},
            {"stateHashes", r.stateHashes},
            {"endHash", r.endHash},
            {"frames", std::move(frames)}};
}

// Fills either the replay or the error. Only Fault is caught, which is why the helpers test a
// value's type before they call get on it.
ReplayRead replayFromJson(const json& j) {
    try {
        return {readWhole(j), {}};
    } catch (const Fault& fault) {
        return {std::nullopt, fault.what};
    }
}

ReplayRead readReplay(const std::string& path) {
    std::error_code error;
    // With the error code passed in, a path that is missing or cannot be measured comes back as a
    // message and not as an exception.
    const auto bytes = std::filesystem::file_size(path, error);
    if (error) return {std::nullopt, "cannot read it: " + error.message()};
    if (bytes > kMaxFileBytes)
        return {std::nullopt, fmt::format("larger than {} MiB", kMaxFileBytes >> 20)};
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // Catches a file that could not be opened. An empty file gets past this, since inserting
    // nothing marks `content` as failed and not `in`; it then ends as "not JSON" below.
    if (!in) return {std::nullopt, "cannot read it"};
    // The last argument turns exceptions off, so broken text gives a discarded value that the next
    // line tests for.
    const json j = json::parse(content.str(), nullptr, false);
    if (j.is_discarded()) return {std::nullopt, "not JSON"};
    return replayFromJson(j);
}

bool writeReplay(const std::string& path, const Replay& replay) {
    std::ofstream out(path);
    // Writes everything on one line. With the replace handler, bytes that are not valid UTF-8
    // become the replacement character; the default handler would throw.
    out << toJson(replay).dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    return static_cast<bool>(out);
}

void applyReplaySettings(engine::Device& device, const Replay& r) {
    store::SettingsStore& store = prefs(device);
    store.setString(settings_keys::kPlayerName, r.name);
    store.setInt(settings_keys::kArenaIndex, r.arenaIndex);
    // The key is written only when the flag is set, because captureReplaySettings goes by the
    // key's presence and a stored 0 would count as shown. Nothing is cleared either, so a device
    // that already has the key keeps it.
    if (r.matchTutorialShown) store.setInt(settings_keys::kFirstMatchTutorialShown, 1);
    if (r.minionTutorialShown) store.setInt(settings_keys::kFirstMinionTutorialShown, 1);
    MenuPlayPresses::of(device).remaining = r.menuPlayPresses;
    engine::DeviceFacts& facts = device.facts();
    facts.processorCount = r.processorCount;
    facts.systemMemoryMB = r.systemMemoryMB;
    facts.graphicsMemoryMB = r.graphicsMemoryMB;
    facts.graphicsShaderLevel = r.graphicsShaderLevel;
}

void captureReplaySettings(engine::Device& device, Replay& r) {
    store::SettingsStore& store = prefs(device);
    r.name = store.getString(settings_keys::kPlayerName);
    // The lower bounds here and below are those readWhole enforces. A negative arena index is kept
    // as 0 and a processor count of 0 as 1; unclamped, they would make the finished file
    // unreadable.
    r.arenaIndex = std::max(0, store.getInt(settings_keys::kArenaIndex));
    r.matchTutorialShown = store.hasKey(settings_keys::kFirstMatchTutorialShown);
    r.minionTutorialShown = store.hasKey(settings_keys::kFirstMinionTutorialShown);
    r.menuPlayPresses = std::max(0, MenuPlayPresses::of(device).remaining);
    const engine::DeviceFacts& facts = device.facts();
    r.processorCount = std::max(1, facts.processorCount);
    r.systemMemoryMB = std::max(0, facts.systemMemoryMB);
    r.graphicsMemoryMB = std::max(0, facts.graphicsMemoryMB);
    r.graphicsShaderLevel = std::max(0, facts.graphicsShaderLevel);
}

void InputRecorder::capture(engine::Device& device, float dt) {
    Replay::Frame f;
    f.dt = dt;
    if (const auto* ui = device.findSystem<ui::UiSystem>()) f.input = ui->queuedInput();
    const StickInput& stick = stickInput(device);
    f.stick = stick.direction;
    f.stickConnected = stick.connected;
    // The frame has not run yet, so its number is one above frameCount. At frameCount 41, a key
    // marked for frame 42 is recorded now, while one marked 41 belongs to the frame already
    // played.
    f.back = device.state<BackKey>().downFrame == device.time().frameCount + 1;
    const engine::DeviceFacts& facts = device.facts();
    const Replay::Screen now{facts.screenWidth, facts.screenHeight, facts.dpi};
    // Stores a size only when it differs from the last one seen. screen_ starts as zeros, so the
    // first frame carries the size unless the device's own values are zero too.
    if (now != screen_) f.screen = screen_ = now;
    replay_.frames.push_back(std::move(f));
}

// The index is not checked, so done() must be false before each call. One call consumes one frame,
// even when the device has no UI system to take its events.
float InputPlayer::feed(engine::Device& device) {
    const Replay::Frame& f = replay_.frames[next_++];
    if (auto* ui = device.findSystem<ui::UiSystem>()) {
        // Events go in one by one in recorded order, so a touch's down comes before its moves and
        // its up.
        for (const auto& e : f.input) {
            switch (e.kind) {
                case Kind::Down:
                    ui->pointerDown(e.pointer, e.position);
                    break;
                case Kind::Move:
                    ui->pointerMove(e.pointer, e.position);
                    break;
                case Kind::Up:
                    ui->pointerUp(e.pointer, e.position);
                    break;
                case Kind::Text:
                    ui->typeText(e.text);
                    break;
                case Kind::Backspace:
                    ui->pressBackspace();
                    break;
                case Kind::Submit:
                    ui->pressSubmit();
                    break;
            }
        }
    }
    // Set on every frame, since a stick left out of the file means centred and disconnected;
    // skipping it would leave the last direction held. The screen below is the opposite case:
    // absent means unchanged, so it is left alone.
    stickInput(device) = {f.stick, f.stickConnected};
    if (f.back) pressBackKey(device);
    if (f.screen) {
        device.facts().screenWidth = f.screen->width;
        device.facts().screenHeight = f.screen->height;
        device.facts().dpi = f.screen->dpi;
    }
    return f.dt;
}

void keepHashes(Replay& replay, const MatchRecord& record) {
    // Cleared first, so a second call replaces the earlier hashes and does not append to them.
    replay.stateHashes.clear();
    for (std::uint64_t hash : record.stateHashes) replay.stateHashes.push_back(hashText(hash));
    replay.endHash = hashText(record.endHash);
}

// Runs the played hashes through keepHashes into a scratch Replay, so both sides are compared in
// the same text form.
std::string replayMismatch(const Replay& replay, const MatchRecord& record) {
    Replay played;
    keepHashes(played, record);
    // The shared part is compared before the lengths, so a match that went astray is reported by
    // its first differing second. If 2 hashes were played, 3 recorded and the first two agree, the
    // loop finds nothing and the message is "2 seconds were played, the recording has 3".
    const std::size_t common = std::min(played.stateHashes.size(), replay.stateHashes.size());
    for (std::size_t i = 0; i < common; ++i)
        if (played.stateHashes[i] != replay.stateHashes[i])
            return fmt::format(
                "the state differs from the recording after second {} ({} instead "
                "of {})",
                i + 1, played.stateHashes[i], replay.stateHashes[i]);
    if (played.stateHashes.size() != replay.stateHashes.size())
        return fmt::format("{} seconds were played, the recording has {}",
                           played.stateHashes.size(), replay.stateHashes.size());
    // The end hash is optional in the file, so a recording without one skips this comparison.
    if (!replay.endHash.empty() && played.endHash != replay.endHash)
        return fmt::format("the end state differs ({} instead of {})", played.endHash,
                           replay.endHash);
    return {};
}
