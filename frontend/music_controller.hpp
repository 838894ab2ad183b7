#pragma once

#include <cstddef>
#include <vector>

#include "audio/audio_source.hpp"
#include "audio/clip_ref.hpp"
#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"

// The one music player of the process: it survives scene changes, and a copy that comes
// with a scene loaded again removes itself. It plays a random background track in the menu
// and in matches, a track of its own while matchmaking searches, and a closing piece at the
// end of a match, fading in and out. Plays only while the "music" setting is 1; stopping
// fades out whatever plays, whatever the setting.
//
// At most one fade runs: every operation cancels the running one first, so a play issued in
// the frame of a StopMusic takes over at once.
class MusicController : public engine::Component {
  public:
    static constexpr int kBackgroundTracks = 3;  // musics[0..2]
    static constexpr std::size_t kSearchTrack = 3;
    static constexpr std::size_t kEndTrack = 4;
    static constexpr float kFadeInVolume = 0.25f;
    static constexpr float kFadeInSeconds = 4.0f;
    static constexpr float kFadeOutSeconds = 1.0f;
    static constexpr float kEndVolume = 0.25f;

    // Per device: the live music player, if any.
    static MusicController* instance(engine::Device& device);

    engine::Ref<audio::AudioSource> audioSource;  // data
    std::vector<audio::ClipRef> musics;           // data: background x3, search, closing piece

    void awake() override;

    void PlayMusic();
    void PlaySearch();
    void PlayEnd();
    void StopMusic();
    // The closing piece once on the music's source, beside whatever plays (a fighter's
    // death); only while music is on.
    void PlayDeathTune();

    // Fade routines: the source plays its clip from the start and climbs from 0 to
    // kFadeInVolume by 1/FadeTime of it per second; or it falls from where it is to 0 in
    // FadeTime seconds and stops (at once when it is silent already). Fades run on
    // unscaled time, so a paused game does not hold the music half-way.
    engine::Routine FadeIn(engine::Ref<audio::AudioSource> source, float FadeTime);
    engine::Routine FadeOut(engine::Ref<audio::AudioSource> source, float FadeTime);

  private:
    bool musicOn();
    audio::AudioSource* source();
    const audio::ClipRef* track(std::size_t index);
    void fadeInTrack(std::size_t index);
    float frameShare(float seconds, float whole) const;
};

void registerMusicController(engine::Registry& registry);
