#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include <spdlog/logger.h>

#include "audio/audio_backend.hpp"

namespace engine {
class Device;
}

namespace desktop {

// The device's sound through OpenAL (OpenAL Soft): each clip a buffer, each voice a source
// with no positional effect (the game's sounds are not placed in space). Each backend has its
// own OpenAL device and context, made current before every call, so several can live in one
// process. Calls on the device's main thread only, like the audio model's.
class OpenAlBackend final : public audio::AudioBackend {
  public:
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    // The default output; nullptr (with a log line) when this machine has no sound device.
    static std::unique_ptr<OpenAlBackend> open(spdlog::logger& log);
    // An output that mixes into memory instead of a sound card (for tests): stereo 16-bit at
    // `sampleRate`, read with render(). nullptr when OpenAL lacks the loopback extension.
    static std::unique_ptr<OpenAlBackend> openLoopback(spdlog::logger& log, int sampleRate);

    void uploadClip(audio::ClipId id, const audio::AudioClip& clip) override;
    void startVoice(audio::VoiceId id, const audio::VoiceStart& start) override;
    void setVoiceVolume(audio::VoiceId id, float volume) override;
    void setVoiceLooping(audio::VoiceId id, bool loop) override;
    void stopVoice(audio::VoiceId id) override;
    void setMasterVolume(float volume) override;

    // Loopback outputs only: mixes the next out.size() / 2 stereo frames; false otherwise.
    bool render(std::span<std::int16_t> out);
    // Whether OpenAL still plays the voice (a finished one-shot reads false).
    bool isSounding(audio::VoiceId id);
    std::size_t voiceCount() const { return sources_.size(); }

  private:
    struct Handles;
    OpenAlBackend(spdlog::logger& log, std::unique_ptr<Handles> handles);
    void makeCurrent() const;
    void reapFinishedSources();

    spdlog::logger& log_;
    std::unique_ptr<Handles> handles_;
    std::unordered_map<audio::ClipId, unsigned> buffers_;
    std::unordered_map<audio::VoiceId, unsigned> sources_;
};

// Plays the device's audio model through the default sound device; without one, keeps the
// silent backend and says so in one log line. Returns whether a sound device is in use. The
// device needs its AudioSystem installed first.
bool installOpenAlAudio(engine::Device& device);

}  // namespace desktop
