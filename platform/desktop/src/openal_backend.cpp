/*
 * Plays the audio model's clips and voices through OpenAL, either on the default sound device or
 * into memory through a loopback device. Clips become buffers keyed by clip id, and a started
 * voice becomes a source keyed by voice id that points at its clip's buffer, so a clip has to be
 * uploaded before a voice can use it. Voice and clip calls make this backend's context current
 * first, because OpenAL calls act on whichever context is current.
 */
#include "desktop/openal_backend.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/audio_clip.hpp"
#include "audio/audio_system.hpp"
#include "engine/device.hpp"

namespace desktop {

namespace {

// Sources the model leaves to end on their own are freed once this many pile up.
constexpr std::size_t kReapThreshold = 32;

// NaN and both infinities give 0, so a broken volume is silent rather than loud; 1.5 becomes 1 and
// -0.2 becomes 0.
float unitOrZero(float value) {
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

// Owns the device and context, so an early return from either open function frees whatever was
// already made.
struct OpenAlBackend::Handles {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

    ~Handles() {
        if (context) {
            // The context is detached before it is destroyed, and the device goes last because
            // OpenAL will not close one that still has contexts.
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

OpenAlBackend::OpenAlBackend(spdlog::logger& log, std::unique_ptr<Handles> handles)
    : log_(log), handles_(std::move(handles)) {}

OpenAlBackend::~OpenAlBackend() {
    makeCurrent();
    // Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a
    // source. The handles are destroyed after this body, so the context is still alive here.
    for (const auto& [voice, source] : sources_) {
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    for (const auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(spdlog::logger& log) {
    auto handles = std::make_unique<Handles>();
    handles->device = alcOpenDevice(nullptr);
    if (!handles->device) {
        log.info("No sound device: playing silently");
        return nullptr;
    }
    handles->context = alcCreateContext(handles->device, nullptr);
    if (!handles->context) {
        log.warn("Sound device without a context: playing silently");
        return nullptr;
    }
    log.info("Sound through '{}'", alcGetString(handles->device, ALC_DEVICE_SPECIFIER));
    auto backend = std::unique_ptr<OpenAlBackend>(new OpenAlBackend(log, std::move(handles)));
    backend->makeCurrent();
    return backend;
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::openLoopback(spdlog::logger& log, int sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        log.warn("OpenAL has no loopback output");
        return nullptr;
    }
    auto openDevice = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto handles = std::make_unique<Handles>();
    handles->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    handles->device = openDevice ? openDevice(nullptr) : nullptr;
    if (!handles->device || !handles->renderSamples) return nullptr;
    // Key and value pairs ended by a 0. They fix what render() produces: interleaved stereo, 16
    // bits per sample.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 0};
    handles->context = alcCreateContext(handles->device, attributes);
    if (!handles->context) return nullptr;
    handles->loopback = true;
    auto backend = std::unique_ptr<OpenAlBackend>(new OpenAlBackend(log, std::move(handles)));
    backend->makeCurrent();
    return backend;
}

void OpenAlBackend::makeCurrent() const {
    // The current context is shared by the whole process, so another one may have been set since
    // the last call.
    if (alcGetCurrentContext() != handles_->context) alcMakeContextCurrent(handles_->context);
}

void OpenAlBackend::uploadClip(audio::ClipId id, const audio::AudioClip& clip) {
    makeCurrent();
    // Holds the samples of a generated clip, and has to outlive the span below that views them.
    const std::vector<std::int16_t> rendered =
        clip.isGenerated() ? clip.renderAll() : std::vector<std::int16_t>();
    const std::span<const std::int16_t> samples =
        clip.isGenerated() ? std::span<const std::int16_t>(rendered) : clip.samples();
    ALuint buffer = 0;
    // Clears any older error, so the check after alBufferData speaks only for these calls. On
    // failure the function returns before touching buffers_, so an earlier buffer for this id
    // stays in place.
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip.sampleRate());
    if (alGetError() != AL_NO_ERROR) {
        log_.warn("Sound '{}' could not be loaded; it stays silent", clip.name());
        alDeleteBuffers(1, &buffer);
        return;
    }
    if (auto it = buffers_.find(id); it != buffers_.end()) alDeleteBuffers(1, &it->second);
    buffers_[id] = buffer;
}

void OpenAlBackend::reapFinishedSources() {
    // Expects the context to be current already. With 31 entries nothing happens and ended voices
    // linger in sources_; from 32 on the whole map is swept, keeping sources that play or are
    // paused.
    if (sources_.size() < kReapThreshold) return;
    for (auto it = sources_.begin(); it != sources_.end();) {
        ALint state = AL_STOPPED;
        alGetSourcei(it->second, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            alDeleteSources(1, &it->second);
            it = sources_.erase(it);
        } else {
            ++it;
        }
    }
}

void OpenAlBackend::startVoice(audio::VoiceId id, const audio::VoiceStart& start) {
    makeCurrent();
    auto buffer = buffers_.find(start.clip);
    // An id still in sources_ is ignored, even when its sound has ended but has not been reaped
    // yet.
    if (buffer == buffers_.end() || sources_.count(id)) return;
    reapFinishedSources();
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return;  // out of sources: this voice stays silent
    // A position of zero relative to the listener keeps the voice at full level wherever the
    // listener is.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer->second));
    alSourcef(source, AL_GAIN, unitOrZero(start.volume));
    alSourcei(source, AL_LOOPING, start.loop ? AL_TRUE : AL_FALSE);
    // Set before the play call so that playback begins there; zero, negative and non-finite
    // offsets start at the beginning.
    if (start.offset > 0.0f && std::isfinite(start.offset))
        alSourcef(source, AL_SEC_OFFSET, start.offset);
    alSourcePlay(source);
    sources_[id] = source;
}

void OpenAlBackend::setVoiceVolume(audio::VoiceId id, float volume) {
    makeCurrent();
    if (auto it = sources_.find(id); it != sources_.end())
        alSourcef(it->second, AL_GAIN, unitOrZero(volume));
}

void OpenAlBackend::setVoiceLooping(audio::VoiceId id, bool loop) {
    makeCurrent();
    if (auto it = sources_.find(id); it != sources_.end())
        alSourcei(it->second, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlBackend::stopVoice(audio::VoiceId id) {
    makeCurrent();
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    sources_.erase(it);
}

void OpenAlBackend::setMasterVolume(float volume) {
    makeCurrent();
    alListenerf(AL_GAIN, unitOrZero(volume));
}

bool OpenAlBackend::render(std::span<std::int16_t> out) {
    if (!handles_->loopback || out.size() % 2 != 0) return false;
    makeCurrent();
    // OpenAL counts frames here, not values: 1024 values are 512 stereo frames. An odd length
    // would leave half a frame, so it is refused above.
    handles_->renderSamples(handles_->device, out.data(), static_cast<ALCsizei>(out.size() / 2));
    return true;
}

bool OpenAlBackend::isSounding(audio::VoiceId id) {
    makeCurrent();
    auto it = sources_.find(id);
    if (it == sources_.end()) return false;
    ALint state = AL_STOPPED;
    // A voice that has ended but still waits to be reaped reports AL_STOPPED, so it counts as not
    // sounding, like an unknown id.
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool installOpenAlAudio(engine::Device& device) {
    // Looked up before the sound device is opened, so nothing is opened without a system to take
    // it. When opening fails, the system's present backend is left alone.
    auto* system = device.findSystem<audio::AudioSystem>();
    if (!system) {
        device.log().error("No audio system on device '{}': install the audio model first",
                           device.name());
        return false;
    }
    auto backend = OpenAlBackend::open(device.log());
    if (!backend) return false;
    system->setBackend(std::move(backend));
    return true;
}

}  // namespace desktop
