#pragma once

#include "audio/audio_source.hpp"
#include "audio/clip_ref.hpp"
#include "engine/component.hpp"
#include "engine/registry.hpp"

// The interface sounds, bound to the menu's controls: each plays its clip once on the
// source, beside whatever plays, while the "sound" setting is 1.
class SoundController : public engine::Component {
  public:
    // Per device: the sound player created last.
    static SoundController* instance(engine::Device& device);

    engine::Ref<audio::AudioSource> audioSource;  // data
    audio::ClipRef buttonSound;                   // data
    audio::ClipRef startSound;                    // data
    audio::ClipRef buildSound;                    // data
    audio::ClipRef buildFailSound;                // data

    void awake() override;

    void PlayButton();
    void PlayStart();
    void PlayBuild();
    void PlayBuildFail();

  private:
    void playOnce(const audio::ClipRef& clip);
};

void registerSoundController(engine::Registry& registry);
