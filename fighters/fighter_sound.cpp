#include "fighters/fighter_sound.hpp"

#include <algorithm>

#include "audio/audio_source.hpp"
#include "engine/device.hpp"

// The fighter's audio source plays its sounds as one-shots. Volumes above the source's own
// (the victim's hit sound asks for 7) play at full volume.
void playFighterSound(engine::Component& source, std::string_view clip, float volume) {
    if (clip.empty()) return;
    auto* speaker = source.getComponent<audio::AudioSource>();
    if (!speaker) return;
    speaker->playOneShot(audio::ClipRef{std::string(clip)}, std::clamp(volume, 0.0f, 1.0f));
}

void playAnyFighterSound(engine::Component& source, const std::vector<std::string>& clips,
                         engine::Random& random, float volume) {
    if (clips.empty()) return;
    const int pick = random.range(0, static_cast<int>(clips.size()));
    playFighterSound(source, clips[static_cast<std::size_t>(pick)], volume);
}
