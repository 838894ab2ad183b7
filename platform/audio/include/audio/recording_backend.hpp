#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "audio/audio_backend.hpp"

namespace audio {

// One call a backend received.
struct AudioCall {
    enum class Kind { Upload, Start, Volume, Looping, Stop, Master };
    Kind kind;
    VoiceId voice = 0;
    ClipId clip = 0;
    std::string clipName;  // Upload and Start
    float volume = 0.0f;   // Start, Volume and Master
    bool loop = false;     // Start and Looping
};

// The silent output of headless devices: plays nothing and keeps what it was asked, for tests
// and for logs. The journal keeps the latest `journalLimit` calls (a long headless run does not
// grow without bound); the table of sounding voices is always complete.
class RecordingBackend final : public AudioBackend {
  public:
    struct Voice {
        ClipId clip = 0;
        std::string clipName;
        float volume = 0.0f;
        bool loop = false;
    };

    explicit RecordingBackend(std::size_t journalLimit = 4096);

    void uploadClip(ClipId id, const AudioClip& clip) override;
    void startVoice(VoiceId id, const VoiceStart& start) override;
    void setVoiceVolume(VoiceId id, float volume) override;
    void setVoiceLooping(VoiceId id, bool loop) override;
    void stopVoice(VoiceId id) override;
    void setMasterVolume(float volume) override;

    const std::deque<AudioCall>& calls() const { return calls_; }
    std::size_t droppedCalls() const { return dropped_; }
    void clearCalls();
    // The calls of one kind, oldest first.
    std::vector<AudioCall> callsOf(AudioCall::Kind kind) const;

    // The voices started and not yet stopped.
    const std::map<VoiceId, Voice>& voices() const { return voices_; }
    // How many voices play the named clip now.
    std::size_t voicesPlaying(const std::string& clipName) const;
    float masterVolume() const { return master_; }
    std::size_t uploadedClipCount() const { return clipNames_.size(); }

  private:
    void record(AudioCall call);
    std::string nameOf(ClipId clip) const;

    std::size_t limit_;
    std::size_t dropped_ = 0;
    std::deque<AudioCall> calls_;
    std::map<ClipId, std::string> clipNames_;
    std::map<VoiceId, Voice> voices_;
    float master_ = 1.0f;
};

}  // namespace audio
