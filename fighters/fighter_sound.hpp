#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Component;
class Random;
}  // namespace engine

// One-shot sounds of a fighter, played by the audio source on its object (nothing without
// one). The sounds of the match (hits, throws) are clip names in the match scene's data.
void playFighterSound(engine::Component& source, std::string_view clip, float volume = 1.0f);
// A uniformly chosen clip of `clips`; nothing for an empty list.
void playAnyFighterSound(engine::Component& source, const std::vector<std::string>& clips,
                         engine::Random& random, float volume = 1.0f);
