/*
 * Stands in for a sound output by writing down what it is asked to do. Playback calls first update
 * a small picture of the present state (clip names, live voices, master volume) and then go
 * through record() into a journal of bounded length. The two are separate: clearing or overflowing
 * the journal leaves the voices alone, so voicesPlaying() can count a voice whose start is no
 * longer listed.
 */
#include "audio/recording_backend.hpp"

#include <algorithm>

#include "audio/audio_clip.hpp"

namespace audio {

RecordingBackend::RecordingBackend(std::size_t journalLimit) : limit_(journalLimit) {}

void RecordingBackend::uploadClip(ClipId id, const AudioClip& clip) {
    clipNames_[id] = clip.name();
    record({AudioCall::Kind::Upload, 0, id, clip.name(), 0.0f, false});
}

void RecordingBackend::startVoice(VoiceId id, const VoiceStart& start) {
    // The name is copied now, so a later upload under the same id does not rename this voice; an
    // id without an upload gives an empty name.
    const std::string name = nameOf(start.clip);
    voices_[id] = Voice{start.clip, name, start.volume, start.loop};
    record({AudioCall::Kind::Start, id, start.clip, name, start.volume, start.loop});
}

void RecordingBackend::setVoiceVolume(VoiceId id, float volume) {
    // An unknown voice is not created here, but the call is journalled all the same.
    if (auto it = voices_.find(id); it != voices_.end()) it->second.volume = volume;
    record({AudioCall::Kind::Volume, id, 0, {}, volume, false});
}

void RecordingBackend::setVoiceLooping(VoiceId id, bool loop) {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.loop = loop;
    record({AudioCall::Kind::Looping, id, 0, {}, 0.0f, loop});
}

void RecordingBackend::stopVoice(VoiceId id) {
    voices_.erase(id);
    record({AudioCall::Kind::Stop, id, 0, {}, 0.0f, false});
}

void RecordingBackend::setMasterVolume(float volume) {
    master_ = volume;
    record({AudioCall::Kind::Master, 0, 0, {}, volume, false});
}

void RecordingBackend::clearCalls() {
    calls_.clear();
    dropped_ = 0;
}

std::vector<AudioCall> RecordingBackend::callsOf(AudioCall::Kind kind) const {
    std::vector<AudioCall> found;
    for (const AudioCall& call : calls_)
        if (call.kind == kind) found.push_back(call);
    return found;
}

std::size_t RecordingBackend::voicesPlaying(const std::string& clipName) const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(),
                      [&](const auto& v) { return v.second.clipName == clipName; }));
}

void RecordingBackend::record(AudioCall call) {
    // A limit of 0 stores nothing and counts each call as dropped; without this return,
    // pop_front() below would run on an empty journal.
    if (limit_ == 0) {
        ++dropped_;
        return;
    }
    // The oldest entry makes room: with a limit of 3, the fourth call pushes out the first and
    // dropped_ becomes 1.
    if (calls_.size() >= limit_) {
        calls_.pop_front();
        ++dropped_;
    }
    calls_.push_back(std::move(call));
}

std::string RecordingBackend::nameOf(ClipId clip) const {
    auto it = clipNames_.find(clip);
    return it == clipNames_.end() ? std::string() : it->second;
}

}  // namespace audio
