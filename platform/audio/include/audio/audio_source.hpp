#pragma once

#include <string>

#include "audio/audio_backend.hpp"
#include "audio/clip_ref.hpp"
#include "engine/component.hpp"

namespace engine {
class Registry;
}

namespace audio {

class AudioSystem;

// A sound emitter on a scene object: its own clip (play, stop, loop) and any number of
// one-shots on top, all at the source's volume. Stopping the source, disabling it or
// destroying its object silences everything it plays, and a source that is off cannot start
// anything. Clips are named (ClipRef) and looked up in the device's AudioSystem when played;
// a name the device does not know is logged once and plays nothing.
class AudioSource : public engine::Component {
  public:
    ClipRef clip;
    // Plays the clip whenever the source becomes active and enabled (scene load included).
    bool playOnAwake = true;

    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1 (NaN reads 0); applies to what plays
    bool loop() const { return loop_; }
    void setLoop(bool loop);  // applies to the clip playing now, too

    // Starts the clip from its beginning (cutting the previous play of it, not the one-shots).
    void play();
    // Ends the clip and every one-shot of this source.
    void stop();
    // Plays `clip` once at `volumeScale` (0..1) times the source's volume, beside whatever
    // plays; the source's own clip and isPlaying are untouched.
    void playOneShot(const ClipRef& oneShot, float volumeScale = 1.0f);

    // True from play() until stop() or until a clip that does not loop has run its length.
    bool isPlaying() const;
    // Seconds into the clip playing now; 0 when it is not playing.
    float time() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend void registerAudio(engine::Registry& registry);
    AudioSystem* system() const;
    bool canSound();
    const AudioClip* resolve(const ClipRef& ref);

    float volume_ = 1.0f;
    bool loop_ = false;
    VoiceId playing_ = 0;
    std::string reportedMissing_;  // the last unknown clip name logged
    bool warnedDisabled_ = false;  // a play while off was logged since the last enable
};

}  // namespace audio
