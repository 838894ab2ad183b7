/*
 * Keeps the list of playing voices and mirrors its changes to the backend, which never reports
 * back. Clips enter through addClip and get ids; startVoice turns one into a voice, and
 * beforeUpdate ages the voices by frame time and ends those that have run out. While the system
 * lives, voices leave the list through end, which also tells the backend. Since voices_ stays in
 * start order, the oldest are at the front, and a removal shifts the later indices.
 */
#include "audio/audio_system.hpp"

#include <algorithm>
#include <cmath>

#include "audio/audio_source.hpp"
#include "audio/recording_backend.hpp"
#include "engine/device.hpp"
#include "engine/ref.hpp"
#include "levels.hpp"

namespace audio {
namespace {

// Frame times summed in floats drift: a 1 s clip over four 0.25 s frames must end on the fourth.
constexpr double kTimeEpsilon = 1e-5;

}  // namespace

// Held by pointer so that its address survives growth of clips_: findClip hands that address out,
// and startVoice compares against it.
struct AudioSystem::Clip {
    AudioClip clip;
    ClipId id;
};

struct AudioSystem::Voice {
    VoiceId id;
    ClipId clip;
    engine::Ref<const AudioSource> owner;
    double length;
    double elapsed = 0.0;
    float scale;   // the one-shot's own volume, 1 for a source's clip
    float volume;  // what the backend was last given, before the master volume
    bool loop;
    bool oneShot;
    long long startFrame;  // frames count from the one after this
};

AudioSystem::AudioSystem(engine::Device& device, std::unique_ptr<AudioBackend> backend)
    : device_(device),
      backend_(backend ? std::move(backend) : std::make_unique<RecordingBackend>()) {}

AudioSystem::~AudioSystem() {
    for (const Voice& v : voices_) backend_->stopVoice(v.id);
}

// ---- clips

engine::Status AudioSystem::addClip(AudioClip clip) {
    if (engine::Status valid = clip.validate(); !valid) return valid;
    if (clipsByName_.count(clip.name()))
        return engine::Status::error("audio clip '" + clip.name() + "': the name is taken");
    // Ids are the index plus one and clips are not removed, so clips_[id - 1] finds a clip
    // directly and 0 stays free for none.
    const auto id = static_cast<ClipId>(clips_.size() + 1);
    clips_.push_back(std::make_unique<Clip>(Clip{std::move(clip), id}));
    const AudioClip& stored = clips_.back()->clip;
    clipsByName_.emplace(stored.name(), id);
    backend_->uploadClip(id, stored);
    return engine::Status::ok();
}

const AudioClip* AudioSystem::findClip(std::string_view name) const {
    auto it = clipsByName_.find(name);
    return it == clipsByName_.end() ? nullptr : &clips_[it->second - 1]->clip;
}

std::vector<std::string> AudioSystem::clipNames() const {
    std::vector<std::string> names;
    for (const auto& [name, id] : clipsByName_) names.push_back(name);
    return names;
}

// ---- output

std::unique_ptr<AudioBackend> AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return nullptr;
    for (const Voice& v : voices_) backend_->stopVoice(v.id);
    std::swap(backend_, backend);
    // Clips go first, since a voice can only start from an uploaded clip. Voices keep their ids,
    // so the ones held by sources stay good.
    for (const auto& c : clips_) backend_->uploadClip(c->id, c->clip);
    backend_->setMasterVolume(master_);
    for (const Voice& v : voices_)
        backend_->startVoice(v.id,
                             VoiceStart{v.clip, v.volume, v.loop, static_cast<float>(v.elapsed)});
    return backend;
}

void AudioSystem::setMasterVolume(float volume) {
    master_ = unitLevel(volume);
    backend_->setMasterVolume(master_);
}

// ---- voices

VoiceId AudioSystem::startVoice(const AudioSource& owner, const AudioClip& clip, float scale,
                                bool loop, bool oneShot) {
    auto named = clipsByName_.find(clip.name());
    // Compared by address, so a clip of another device is refused even when its name matches one
    // here.
    if (named == clipsByName_.end() || &clips_[named->second - 1]->clip != &clip) return 0;
    makeRoom();
    // A one-shot at scale 0.5 from a source at 0.5 starts at 0.25; the master volume is left to
    // the backend.
    Voice v{nextVoice_++,
            named->second,
            engine::Ref<const AudioSource>(owner),
            clip.length(),
            0.0,
            unitLevel(scale),
            unitLevel(owner.volume()) * unitLevel(scale),
            loop && !oneShot,
            oneShot,
            device_.time().frameCount};
    backend_->startVoice(v.id, VoiceStart{v.clip, v.volume, v.loop, 0.0f});
    voices_.push_back(v);
    return v.id;
}

void AudioSystem::stopVoice(VoiceId id) {
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].id == id) return end(i);
}

void AudioSystem::stopVoicesOf(const AudioSource& owner) {
    // Walks backwards because end erases: only indices already visited shift.
    for (std::size_t i = voices_.size(); i-- > 0;)
        if (voices_[i].owner.get() == &owner || !voices_[i].owner) end(i);
}

void AudioSystem::setSourceVolume(const AudioSource& owner, float volume) {
    for (Voice& v : voices_) {
        if (v.owner.get() != &owner) continue;
        // Multiplying by the voice's scale keeps one-shots in proportion: a source set to 0.5 puts
        // a 0.4 one-shot at 0.2.
        const float level = unitLevel(volume) * v.scale;
        if (level == v.volume) continue;
        v.volume = level;
        backend_->setVoiceVolume(v.id, level);
    }
}

void AudioSystem::setLooping(VoiceId id, bool loop) {
    Voice* v = voice(id);
    if (!v || v->oneShot || v->loop == loop) return;
    v->loop = loop;
    backend_->setVoiceLooping(id, loop);
}

std::size_t AudioSystem::voiceCount() const {
    return voices_.size();
}

bool AudioSystem::isPlaying(VoiceId id) const {
    return voice(id) != nullptr;
}

float AudioSystem::position(VoiceId id) const {
    const Voice* v = voice(id);
    return v ? static_cast<float>(v->elapsed) : 0.0f;
}

void AudioSystem::beforeUpdate() {
    const double delta = device_.time().unscaledDeltaTime;
    const long long frame = device_.time().frameCount;
    for (std::size_t i = voices_.size(); i-- > 0;) {
        Voice& v = voices_[i];
        if (!v.owner) {  // its source went without saying so
            end(i);
            continue;
        }
        // A voice started in frame 10 is first aged in frame 11, so the delta that led up to its
        // start is not counted.
        if (v.startFrame >= frame) continue;
        v.elapsed += delta;
        if (v.loop) {
            // Keeps only the place in the current pass: 2.25 s into a 2 s loop reads 0.25, and if
            // looping is then turned off the voice ends with this pass. A zero length is kept from
            // fmod, which would give NaN.
            v.elapsed = v.length > 0.0 ? std::fmod(v.elapsed, v.length) : 0.0;
        } else if (v.elapsed >= v.length - kTimeEpsilon) {
            end(i);
        }
    }
}

AudioSystem::Voice* AudioSystem::voice(VoiceId id) {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    return id != 0 && it != voices_.end() ? &*it : nullptr;
}

const AudioSystem::Voice* AudioSystem::voice(VoiceId id) const {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    return id != 0 && it != voices_.end() ? &*it : nullptr;
}

// The oldest one-shot gives way first: a source's own clip (music, a loop) is what a player
// would miss most.
void AudioSystem::makeRoom() {
    // Called before the new voice is added, so cutting one at 64 leaves 63 and the list never
    // passes the limit.
    if (voices_.size() < kMaxVoices) return;
    auto oneShot =
        std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.oneShot; });
    const std::size_t index =
        oneShot != voices_.end() ? static_cast<std::size_t>(oneShot - voices_.begin()) : 0;
    device_.log().debug("Audio: more than {} voices, cutting the oldest", kMaxVoices);
    end(index);
}

void AudioSystem::end(std::size_t index) {
    // The id is copied first because erase destroys the entry or overwrites it with the next.
    const VoiceId id = voices_[index].id;
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
    backend_->stopVoice(id);
}

}  // namespace audio
