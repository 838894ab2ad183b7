#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/device.hpp"
#include "ui/ui_system.hpp"

// A recorded solo match: what made it (seed, mode, the settings the match reads, the
// machine facts it saw) and the human's input frame by frame (the queued touches and text,
// the stick, the back key, the screen size, the frame time), then the state hashes it
// reached. Played back headless, it reaches the same hashes.
struct Replay {
    struct Screen {
        int width = 0;
        int height = 0;
        float dpi = 0.0f;
        bool operator==(const Screen&) const = default;
    };
    struct Frame {
        float dt = 0.0f;
        std::vector<ui::UiSystem::InputEvent> input;
        glm::vec2 stick{0.0f};
        bool stickConnected = false;
        bool back = false;
        std::optional<Screen> screen;  // when it changed
    };

    std::uint64_t seed = 0;
    std::string mode;
    std::string name;
    int arenaIndex = 0;
    bool matchTutorialShown = true;
    bool minionTutorialShown = true;
    int menuPlayPresses = 1;  // the presses of play the menu makes for a seat nobody steers
    int processorCount = 1;
    int systemMemoryMB = 0;
    int graphicsMemoryMB = 0;
    int graphicsShaderLevel = 45;
    std::vector<Frame> frames;
    std::vector<std::string> stateHashes;
    std::string endHash;
};

struct ReplayRead {
    std::optional<Replay> replay;
    std::string error;  // what was wrong, naming the field (and the frame)
};

nlohmann::json toJson(const Replay& replay);
ReplayRead replayFromJson(const nlohmann::json& json);
ReplayRead readReplay(const std::string& path);
bool writeReplay(const std::string& path, const Replay& replay);

// Sets a fresh device up as the recording found it: the settings the match reads and the
// machine facts.
void applyReplaySettings(engine::Device& device, const Replay& replay);
// Keeps the same of a device about to play, for a recording.
void captureReplaySettings(engine::Device& device, Replay& replay);

// Keeps the human's input of every frame, taken just before the frame runs.
class InputRecorder {
  public:
    explicit InputRecorder(Replay& replay) : replay_(replay) {}
    void capture(engine::Device& device, float dt);

  private:
    Replay& replay_;
    Replay::Screen screen_{};
};

// Feeds a recording's input back, frame by frame.
class InputPlayer {
  public:
    explicit InputPlayer(const Replay& replay) : replay_(replay) {}
    bool done() const { return next_ >= replay_.frames.size(); }
    // Queues the next frame's input and returns its frame time.
    float feed(engine::Device& device);

  private:
    const Replay& replay_;
    std::size_t next_ = 0;
};

struct MatchRecord;
// Keeps a match's state hashes in its recording.
void keepHashes(Replay& replay, const MatchRecord& record);
// Empty when the played-back match reached every recorded hash; else where it went astray.
std::string replayMismatch(const Replay& replay, const MatchRecord& record);
