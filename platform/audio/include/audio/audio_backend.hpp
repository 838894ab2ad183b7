#pragma once

#include <cstdint>

namespace audio {

class AudioClip;

// Handles a device hands its backend. Never reused by a device; 0 is never a valid id.
using ClipId = std::uint32_t;
using VoiceId = std::uint32_t;

struct VoiceStart {
    ClipId clip = 0;
    float volume = 1.0f;  // 0..1, before the master volume
    bool loop = false;
    float offset = 0.0f;  // seconds into the clip to start from (a voice moved to a new output)
};

// The device's audio output. The audio model (AudioSystem) decides what plays and for how
// long, from the device's frame time, so that headless runs are deterministic; a backend
// only makes it heard. It never reports back: a voice it could not start, or whose sound
// ended a little early, is still stopped by the model through stopVoice.
//
// Built to sit over a mixer such as OpenAL: each clip is uploaded once (a buffer) before its
// first voice, each voice is a playing instance (a source) addressed by its id. Calls come on
// the device's main thread only. Every clip outlives the voices that play it; stopVoice and
// the volume calls may name a voice the backend never started, which it ignores.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual void uploadClip(ClipId id, const AudioClip& clip) = 0;
    // Starts the clip at `start.offset` seconds (0 for every sound the game plays).
    virtual void startVoice(VoiceId id, const VoiceStart& start) = 0;
    virtual void setVoiceVolume(VoiceId id, float volume) = 0;
    virtual void setVoiceLooping(VoiceId id, bool loop) = 0;
    // Ends the voice and frees what the backend holds for it.
    virtual void stopVoice(VoiceId id) = 0;
    // The listener's volume over every voice, 0..1.
    virtual void setMasterVolume(float volume) = 0;
};

}  // namespace audio
