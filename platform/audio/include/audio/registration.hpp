#pragma once

#include <memory>

#include "audio/audio_backend.hpp"

namespace engine {
class Device;
class Registry;
}  // namespace engine

namespace audio {

class AudioSystem;

// Registers AudioSource and its scene-data fields: "clip" (a clip name), "volume", "loop",
// "playOnAwake".
void registerAudio(engine::Registry& registry);

// Registers the types and adds the audio system with `backend` (a recording, silent one when
// null) to the device. Call once at device set-up, before any scene with sources is loaded;
// a second call keeps the first system (with a log line) and returns it.
AudioSystem& installAudio(engine::Device& device, std::unique_ptr<AudioBackend> backend = {});

}  // namespace audio
