#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_backend.hpp"
#include "audio/audio_clip.hpp"
#include "engine/status.hpp"
#include "engine/system.hpp"

namespace engine {
class Device;
}

namespace audio {

class AudioSource;

// The audio layer of a device: its clips by name, its backend, and every voice playing.
// A voice is one playing instance of a clip for a source (its clip, or a one-shot). Time is
// the device's unscaled frame time, read at the start of each frame (beforeUpdate): a voice
// started during a frame counts from the next one, and a clip that does not loop ends in the
// frame its length has passed, when the backend is told to stop it. Sound goes on while the
// time scale is 0, as players expect of a paused game's music.
//
// All calls on the device's main thread.
class AudioSystem : public engine::System {
  public:
    // More voices than this at once and the oldest one-shot (else the oldest voice) is cut.
    static constexpr std::size_t kMaxVoices = 64;

    // A recording backend when `backend` is null.
    AudioSystem(engine::Device& device, std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    // Clips. A refused clip (bad name, sample rate or length, name taken) changes nothing.
    engine::Status addClip(AudioClip clip);
    const AudioClip* findClip(std::string_view name) const;
    std::vector<std::string> clipNames() const;

    AudioBackend& backend() { return *backend_; }
    // Silences the old backend, uploads every clip to the new one and moves the voices
    // playing over to it, each from where it is. Returns the old one (nothing for null).
    std::unique_ptr<AudioBackend> setBackend(std::unique_ptr<AudioBackend> backend);
    float masterVolume() const { return master_; }
    void setMasterVolume(float volume);  // clamped to 0..1 (NaN reads 0)

    std::size_t voiceCount() const;

    // Used by AudioSource. A voice plays at the source's volume times `scale` (1 for the
    // source's own clip); 0 when `clip` is not one of this system's. Voice ids of 0 name
    // nothing; ids of ended voices read as ended.
    VoiceId startVoice(const AudioSource& owner, const AudioClip& clip, float scale, bool loop,
                       bool oneShot);
    void stopVoice(VoiceId id);
    void stopVoicesOf(const AudioSource& owner);
    // Sets every voice of the source to `volume` times the voice's own scale.
    void setSourceVolume(const AudioSource& owner, float volume);
    void setLooping(VoiceId id, bool loop);
    bool isPlaying(VoiceId id) const;
    // Seconds into the clip (within the current pass of a loop); 0 for an ended voice.
    float position(VoiceId id) const;

    void beforeUpdate() override;

  private:
    struct Clip;
    struct Voice;
    Voice* voice(VoiceId id);
    const Voice* voice(VoiceId id) const;
    void makeRoom();
    void end(std::size_t index);

    engine::Device& device_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<std::unique_ptr<Clip>> clips_;  // by ClipId - 1
    std::map<std::string, ClipId, std::less<>> clipsByName_;
    std::vector<Voice> voices_;  // in start order
    VoiceId nextVoice_ = 1;
    float master_ = 1.0f;
};

}  // namespace audio
