/*
 * Plays the interface sounds through one shared path that checks the setting, then the source. The
 * public methods differ only in the clip they hand over.
 */
#include "frontend/sound_controller.hpp"

#include "engine/device.hpp"
#include "engine/instance_slot.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"

SoundController* SoundController::instance(engine::Device& device) {
    return engine::InstanceSlot<SoundController>::get(device);
}

void SoundController::awake() {
    // Overwrites the slot without looking at it, so a newly loaded scene's player takes over from
    // an earlier one.
    engine::InstanceSlot<SoundController>::set(device(), this);
}

void SoundController::PlayButton() {
    playOnce(buttonSound);
}

void SoundController::PlayStart() {
    playOnce(startSound);
}

void SoundController::PlayBuild() {
    playOnce(buildSound);
}

void SoundController::PlayBuildFail() {
    playOnce(buildFailSound);
}

void SoundController::playOnce(const audio::ClipRef& clip) {
    // The setting is read on each call, so a change takes effect with the next sound. Since this
    // test comes first, a missing source is reported only while sound is on.
    if (prefs(device()).getInt(settings_keys::kSound) != 1) return;
    if (audio::AudioSource* s = audioSource.get())
        s->playOneShot(clip);
    else
        device().log().error("<Color=Red><b>Missing</b></Color> audioSource Reference on '{}'",
                             gameObject().name());
}

void registerSoundController(engine::Registry& registry) {
    // These strings are the names the members are registered under, so they have to stay in step
    // with whatever refers to them by name.
    registry.add<SoundController>("SoundController")
        .field("audioSource", &SoundController::audioSource)
        .field("buttonSound", &SoundController::buttonSound)
        .field("startSound", &SoundController::startSound)
        .field("buildSound", &SoundController::buildSound)
        .field("buildFailSound", &SoundController::buildFailSound)
        .method("PlayButton", &SoundController::PlayButton)
        .method("PlayStart", &SoundController::PlayStart)
        .method("PlayBuild", &SoundController::PlayBuild)
        .method("PlayBuildFail", &SoundController::PlayBuildFail);
}
