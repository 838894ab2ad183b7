// The audio layer has no sound sources for scene objects yet: a fighter's sound is a trace
// line, so that a log at trace level still tells when each would play.
#include "fighters/fighter_sound.hpp"

#include "engine/device.hpp"

void playFighterSound(engine::Component& source, std::string_view clip, float volume) {
    if (clip.empty()) return;
    source.device().log().trace("sound '{}' at volume {} from '{}'", clip, volume,
                                source.gameObject().name());
}

void playAnyFighterSound(engine::Component& source, const std::vector<std::string>& clips,
                         engine::Random& random, float volume) {
    if (clips.empty()) return;
    const int pick = random.range(0, static_cast<int>(clips.size()));
    playFighterSound(source, clips[static_cast<std::size_t>(pick)], volume);
}
