/*
 * Turns calls on a scene object into voices of the device's AudioSystem. The source keeps its
 * settings and the id of its own clip's voice; whether that voice still sounds, and how far it has
 * got, is asked of the system. Both ways of starting a sound pass canSound and then resolve, and
 * whatever either refuses starts nothing. One-shots leave no id here, so they are reached only
 * through the system's per-owner calls.
 */
#include "audio/audio_source.hpp"

#include <algorithm>

#include "audio/audio_system.hpp"
#include "engine/device.hpp"
#include "levels.hpp"

namespace audio {

void AudioSource::setVolume(float volume) {
    volume_ = unitLevel(volume);
    if (AudioSystem* s = system()) s->setSourceVolume(*this, volume_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    // playing_ may be 0 or name a voice that has ended; the system ignores both, and loop_ still
    // serves the next play.
    if (AudioSystem* s = system()) s->setLooping(playing_, loop);
}

void AudioSource::play() {
    // Resolved before the old voice is stopped, so an unknown clip leaves the current one playing.
    // A non-null result also proves that the device has an audio system.
    const AudioClip* sound = canSound() ? resolve(clip) : nullptr;
    if (!sound) return;
    AudioSystem& s = *system();
    s.stopVoice(playing_);
    playing_ = s.startVoice(*this, *sound, 1.0f, loop_, false);
}

void AudioSource::stop() {
    if (AudioSystem* s = system()) s->stopVoicesOf(*this);
    playing_ = 0;
}

void AudioSource::playOneShot(const ClipRef& oneShot, float volumeScale) {
    const AudioClip* sound = canSound() ? resolve(oneShot) : nullptr;
    if (sound) system()->startVoice(*this, *sound, volumeScale, false, true);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* s = system();
    return s && s->isPlaying(playing_);
}

float AudioSource::time() const {
    const AudioSystem* s = system();
    return s ? s->position(playing_) : 0.0f;
}

void AudioSource::awake() {
    volume_ = unitLevel(volume_);  // scene data is not clamped on the way in
}

void AudioSource::onEnable() {
    warnedDisabled_ = false;
    if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() {
    stop();
}

AudioSystem* AudioSource::system() const {
    return device().findSystem<AudioSystem>();
}

// A source that is off, or whose object is on its way out, stays silent: nothing could stop
// what it started.
bool AudioSource::canSound() {
    if (isActiveAndEnabled() && !gameObject().isBeingDestroyed()) return true;
    if (!warnedDisabled_)
        device().log().warn("The audio source on '{}' cannot play while it is disabled",
                            gameObject().name());
    warnedDisabled_ = true;
    return false;
}

const AudioClip* AudioSource::resolve(const ClipRef& ref) {
    if (ref.empty()) return nullptr;
    const AudioSystem* s = system();
    const AudioClip* found = s ? s->findClip(ref.name) : nullptr;
    // Only the last missing name is remembered: asking for one name each frame logs once, but
    // alternating between two logs at each switch.
    if (!found && reportedMissing_ != ref.name) {
        reportedMissing_ = ref.name;
        if (!s)
            device().log().error("The audio source on '{}' plays '{}' on a device without audio",
                                 gameObject().name(), ref.name);
        else
            device().log().error(
                "The audio source on '{}' plays '{}', which is no clip of "
                "this device",
                gameObject().name(), ref.name);
    }
    return found;
}

}  // namespace audio
