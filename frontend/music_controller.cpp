/*
 * Turns play requests into work on a single audio source, whose volume the fades move frame by
 * frame. A play call checks the music setting, looks up the source and a clip by index, and gives
 * up without touching the current sound if either is missing. Background and search tracks go
 * through one shared fade-in, while the closing piece bypasses it. Because the fades share the
 * source's volume, a running one has to be cancelled before another starts.
 */
#include "frontend/music_controller.hpp"

#include "engine/device.hpp"
#include "engine/instance_slot.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"

MusicController* MusicController::instance(engine::Device& device) {
    return engine::InstanceSlot<MusicController>::get(device);
}

void MusicController::awake() {
    // A duplicate must leave before the registration below, or it would replace the live player in
    // the slot just as its own object is destroyed.
    if (MusicController* live = instance(device()); live != nullptr && live != this) {
        device().destroy(gameObject());
        return;
    }
    engine::InstanceSlot<MusicController>::set(device(), this);
    device().dontDestroyOnLoad(gameObject().transform().root().gameObject());
}

void MusicController::PlayMusic() {
    if (!musicOn()) return;
    fadeInTrack(static_cast<std::size_t>(device().random().range(0, kBackgroundTracks)));
}

void MusicController::PlaySearch() {
    if (!musicOn()) return;
    fadeInTrack(kSearchTrack);
}

void MusicController::PlayEnd() {
    if (!musicOn()) return;
    audio::AudioSource* s = source();
    const audio::ClipRef* closing = track(kEndTrack);
    if (s == nullptr || closing == nullptr) return;
    // The old track and its fade both have to end here: a fade left running would go on changing
    // the volume under the closing piece. The volume is then set outright, since an interrupted
    // fade may have left it anywhere, even at 0.
    s->stop();
    stopAllRoutines();
    s->setVolume(kEndVolume);
    s->playOneShot(*closing);
}

void MusicController::StopMusic() {
    stopAllRoutines();
    startRoutine(FadeOut(audioSource, kFadeOutSeconds));
}

void MusicController::PlayDeathTune() {
    // Neither the fades nor the volume are touched, so music that is playing carries on.
    if (!musicOn()) return;
    audio::AudioSource* s = source();
    if (const audio::ClipRef* closing = track(kEndTrack); s != nullptr && closing != nullptr)
        s->playOneShot(*closing);
}

void MusicController::fadeInTrack(std::size_t index) {
    audio::AudioSource* s = source();
    const audio::ClipRef* clip = track(index);
    if (s == nullptr || clip == nullptr) return;
    s->clip = *clip;
    stopAllRoutines();
    startRoutine(FadeIn(audioSource, kFadeInSeconds));
}

engine::Routine MusicController::FadeIn(engine::Ref<audio::AudioSource> source, float FadeTime) {
    if (audio::AudioSource* s = source.get()) {
        s->play();
        s->setVolume(0.0f);
    }
    // The source is fetched again after each wait, because it may be gone by the next frame; the
    // fade then simply ends. With a FadeTime of 4, a frame of 0.02 s adds 0.005, so 0.25 is
    // reached after about 50 frames, or one second.
    for (audio::AudioSource* s = source.get(); s != nullptr; s = source.get()) {
        if (s->volume() >= kFadeInVolume) co_return;
        s->setVolume(s->volume() + frameShare(FadeTime, kFadeInVolume));
        co_await engine::NextFrame{};
    }
}

engine::Routine MusicController::FadeOut(engine::Ref<audio::AudioSource> source, float FadeTime) {
    const float startVolume = source ? source->volume() : 0.0f;
    for (audio::AudioSource* s = source.get(); s != nullptr; s = source.get()) {
        if (s->volume() <= 0.0f) {
            s->stop();
            co_return;
        }
        // The step is a share of the starting volume, so a fade-out takes the same time from any
        // level: over 1 s, a 0.02 s frame takes 0.005 off a start of 0.25, and 0.002 off a start
        // of 0.1.
        s->setVolume(s->volume() - startVolume * frameShare(FadeTime, 1.0f));
        co_await engine::NextFrame{};
    }
}

// What one frame adds to a fade of `seconds`: frame time / seconds, or `whole` at once for a
// fade of no length.
float MusicController::frameShare(float seconds, float whole) const {
    // Written as a negated comparison so that NaN also counts as no length and never reaches the
    // division.
    if (!(seconds > 0.0f)) return whole;
    return device().time().unscaledDeltaTime / seconds;
}

bool MusicController::musicOn() {
    return prefs(device()).getInt(settings_keys::kMusic) == 1;
}

audio::AudioSource* MusicController::source() {
    audio::AudioSource* s = audioSource.get();
    if (s == nullptr)
        device().log().error("<Color=Red><b>Missing</b></Color> audioSource Reference on '{}'",
                             gameObject().name());
    return s;
}

// The track list is scene data: a short one is reported instead of read past its end.
const audio::ClipRef* MusicController::track(std::size_t index) {
    if (index < musics.size()) return &musics[index];
    device().log().error("MusicController: no track {} ('{}' lists {})", index, gameObject().name(),
                         musics.size());
    return nullptr;
}

void registerMusicController(engine::Registry& registry) {
    registry.add<MusicController>("MusicController")
        .field("audioSource", &MusicController::audioSource)
        .field("musics", &MusicController::musics)
        .method("PlayMusic", &MusicController::PlayMusic)
        .method("PlaySearch", &MusicController::PlaySearch)
        .method("PlayEnd", &MusicController::PlayEnd)
        .method("StopMusic", &MusicController::StopMusic);
}
