/*
 * Connects audio to a device: the AudioSource fields are registered under fixed names, then the
 * AudioSystem is added with the backend it is to play through.
 */
#include "audio/registration.hpp"

#include "audio/audio_source.hpp"
#include "audio/audio_system.hpp"
#include "audio/clip_ref.hpp"
#include "engine/device.hpp"
#include "engine/registry.hpp"

namespace audio {

void registerAudio(engine::Registry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume_)
        .field("loop", &AudioSource::loop_)
        .field("playOnAwake", &AudioSource::playOnAwake);
}

// One system per device: a repeated call logs a warning and returns the installed one, and the
// backend passed in is destroyed unused.
AudioSystem& installAudio(engine::Device& device, std::unique_ptr<AudioBackend> backend) {
    if (AudioSystem* installed = device.findSystem<AudioSystem>()) {
        device.log().warn("Audio is already installed on device '{}'", device.name());
        return *installed;
    }
    registerAudio(device.registry());
    return device.addSystem<AudioSystem>(device, std::move(backend));
}

}  // namespace audio
