#pragma once

#include "engine/device.hpp"
#include "match_network.hpp"
#include "replay.hpp"

// One frame of a run and what goes around it: the network's steps and, when asked, the
// recording or the playback of the human's input.
struct FrameSteps {
    MatchNetwork& network;
    InputRecorder* recorder = nullptr;
    InputPlayer* player = nullptr;

    // A frame of `dt` seconds, or of the recorded frame time when playing back.
    void frame(engine::Device& device, float dt);
    // A playback stops with its recording.
    bool playbackOver() const { return player != nullptr && player->done(); }
};

inline constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
