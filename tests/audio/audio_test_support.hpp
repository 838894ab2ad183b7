/*
 * Shared fixture and helpers for the audio tests, which run without a sound card. Calls go from a
 * source through the device's audio system to a recording backend, and tests read the result
 * there.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "audio/audio_clip.hpp"
#include "audio/audio_source.hpp"
#include "audio/audio_system.hpp"
#include "audio/recording_backend.hpp"
#include "audio/registration.hpp"
#include "engine/device.hpp"
#include "support/log_recorder.hpp"

namespace audio::testing {

using test_support::LogRecorder;

// A clip of `seconds` that costs no memory.
inline AudioClip silentClip(std::string name, float seconds) {
    // The samples come from a function that is called on demand, so just the length matters and
    // even a long clip allocates no sample buffer.
    return AudioClip(std::move(name), seconds, [](double) { return 0.0f; });
}

inline engine::DeviceSettings audioDevice(const LogRecorder& log, std::filesystem::path data = {}) {
    engine::DeviceSettings s;
    s.name = "audio";
    s.dataDir = std::move(data);
    // A fixed seed keeps the device's random choices the same from run to run.
    s.seed = 1;
    s.logger = log.logger;
    return s;
}

// One device with audio over a recording backend and three clips: "music" (2 s), "beep"
// (1 s) and "click" (0.5 s).
class AudioTest : public ::testing::Test {
  protected:
    AudioTest() : device(audioDevice(log)) {
        auto backend = std::make_unique<RecordingBackend>();
        // The system takes ownership in the next line, so the pointer for reading calls has to be
        // saved first.
        out = backend.get();
        system = &installAudio(device, std::move(backend));
        for (auto [name, seconds] : {std::pair{"music", 2.0f}, {"beep", 1.0f}, {"click", 0.5f}})
            EXPECT_TRUE(system->addClip(silentClip(name, seconds)));
        // Adding the clips was recorded as uploads. Clearing them lets each test see just the
        // calls it causes.
        out->clearCalls();
    }

    AudioSource& makeSource(const std::string& clip = "beep", bool loop = false) {
        engine::GameObject& object = device.createObject("Speaker");
        auto& source = object.addComponent<AudioSource>();
        source.clip = ClipRef{clip};
        source.setLoop(loop);
        return source;
    }
    // A quarter of a second is exact in binary, so sums such as 0.75 and 1.0 carry no rounding
    // error and clips end on the expected frame.
    void frames(int count, float seconds = 0.25f) {
        for (int i = 0; i < count; ++i) device.tick(seconds);
    }

    // Members are built in the order declared. The device's settings use the log's logger, so the
    // log has to come first.
    LogRecorder log{"audio-test"};
    engine::Device device;
    RecordingBackend* out = nullptr;
    AudioSystem* system = nullptr;
};

}  // namespace audio::testing
