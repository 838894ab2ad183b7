/*
 * Drives audio sources through play, stop, volume, looping and destruction, and checks what the
 * backend was told. Most tests use the AudioTest fixture: they make a source, act on it, advance
 * time with frames and then compare the source's own state with the recorded calls and the voices
 * still open. Time moves just through device ticks, so clip ends can be computed exactly. The last
 * groups cover the checks on added clips, generated samples and two devices running side by side.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio_test_support.hpp"

namespace audio::testing {
namespace {

using Kind = AudioCall::Kind;

// Reduces the calls to their kinds in the order they were made, for tests where the sequence
// matters and the details do not.
std::vector<Kind> kinds(const RecordingBackend& out) {
    std::vector<Kind> found;
    for (const AudioCall& call : out.calls()) found.push_back(call.kind);
    return found;
}

TEST_F(AudioTest, PlayAndStopReachTheBackend) {
    AudioSource& source = makeSource("beep");
    source.setVolume(0.8f);
    source.play();
    ASSERT_EQ(out->callsOf(Kind::Start).size(), 1u);
    const AudioCall start = out->callsOf(Kind::Start).front();
    EXPECT_EQ(start.clipName, "beep");
    EXPECT_FLOAT_EQ(start.volume, 0.8f);
    EXPECT_FALSE(start.loop);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(out->voicesPlaying("beep"), 1u);

    source.play();  // starts over: the first voice ends
    EXPECT_EQ(out->voicesPlaying("beep"), 1u);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(out->voices().empty());
    // The Stop between the two Starts shows that playing again ends the old voice before the new
    // one opens, so the two never overlap.
    EXPECT_THAT(kinds(*out),
                ::testing::ElementsAre(Kind::Start, Kind::Stop, Kind::Start, Kind::Stop));
    EXPECT_EQ(system->voiceCount(), 0u);
}

TEST_F(AudioTest, EveryClipIsUploadedOnceWhenAdded) {
    // The fixture added the three clips and then cleared the call list. The upload count survives
    // that, so the empty list of uploads below covers just what playing does.
    EXPECT_EQ(out->uploadedClipCount(), 3u);
    AudioSource& source = makeSource("music");
    source.play();
    source.play();
    source.playOneShot(ClipRef{"music"});
    EXPECT_TRUE(out->callsOf(Kind::Upload).empty());
}

TEST_F(AudioTest, OneShotsPlayBesideTheClipAndStopEndsThemAll) {
    AudioSource& source = makeSource("music", true);
    source.setVolume(0.8f);
    source.play();
    // A one-shot's level is the source's volume times its own scale, here 0.8 x 0.5 = 0.4, while
    // the source's clip plays at the full 0.8.
    source.playOneShot(ClipRef{"click"}, 0.5f);
    source.playOneShot(ClipRef{"click"}, 0.5f);  // one-shots overlap
    EXPECT_EQ(out->voicesPlaying("click"), 2u);
    EXPECT_EQ(source.clip.name, "music");  // untouched by one-shots
    for (const AudioCall& call : out->callsOf(Kind::Start))
        EXPECT_FLOAT_EQ(call.volume, call.clipName == "click" ? 0.4f : 0.8f) << call.clipName;
    EXPECT_FALSE(out->callsOf(Kind::Start).back().loop);  // the source's loop is its clip's

    source.stop();
    EXPECT_TRUE(out->voices().empty());
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, AOneShotAloneLeavesIsPlayingFalse) {
    AudioSource& source = makeSource("music");
    source.playOneShot(ClipRef{"beep"}, 1.0f);
    // isPlaying speaks for the source's own clip. A one-shot does not count, though its voice is
    // open in the backend.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(out->voicesPlaying("beep"), 1u);
}

TEST_F(AudioTest, VolumeIsClampedAndAppliesToWhatPlays) {
    AudioSource& source = makeSource("music", true);
    source.play();
    source.playOneShot(ClipRef{"beep"}, 0.5f);
    out->clearCalls();
    source.setVolume(0.25f);
    std::vector<float> levels;
    for (const AudioCall& call : out->callsOf(Kind::Volume)) levels.push_back(call.volume);
    // The new volume reaches both voices, each with its own scale kept: 0.25 x 1 for the clip and
    // 0.25 x 0.5 = 0.125 for the one-shot. The order of the two calls is left open.
    EXPECT_THAT(levels, ::testing::UnorderedElementsAre(0.25f, 0.125f));

    struct Case {
        float asked, kept;
    };
    // Not-a-number needs a case of its own, since comparisons with it are false and a plain clamp
    // would let it through. It has to end up as 0.
    for (const Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}, Case{0.5f, 0.5f}}) {
        source.setVolume(c.asked);
        EXPECT_EQ(source.volume(), c.kept) << c.asked;
    }
    // This call moves the volume from 0.5 to 0.25 and may reach the backend, so the list is
    // cleared before the same value is set again.
    source.setVolume(0.25f);
    out->clearCalls();
    source.setVolume(0.25f);  // no change, no call
    EXPECT_TRUE(out->callsOf(Kind::Volume).empty());
}

TEST_F(AudioTest, MasterVolumeIsTheListeners) {
    system->setMasterVolume(0.5f);
    system->setMasterVolume(3.0f);
    EXPECT_EQ(system->masterVolume(), 1.0f);
    // Both settings change the value, from the start to 0.5 and then to the clamped 1.0, so both
    // are passed on.
    ASSERT_EQ(out->callsOf(Kind::Master).size(), 2u);
    EXPECT_FLOAT_EQ(out->callsOf(Kind::Master).front().volume, 0.5f);
}

// ---- time

TEST_F(AudioTest, AClipEndsWhenItsLengthHasPassed) {
    AudioSource& source = makeSource("beep");  // 1 s
    source.play();
    // A frame lasts 0.25 s by default: three bring the clip to 0.75 s, and the fourth reaches its
    // full second and ends it.
    frames(3);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), 0.75f);
    frames(1);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    // The audio system ends the voice itself and tells the backend once. It does not wait for the
    // backend to report an end.
    EXPECT_EQ(out->callsOf(Kind::Stop).size(), 1u);
    EXPECT_TRUE(out->voices().empty());
}

TEST_F(AudioTest, ClipsRunOnWhileTheGameIsPaused) {
    // A time scale of 0 stops game time, yet two frames of 0.25 s still use up the half-second
    // clip, so voices count unscaled time.
    device.time().timeScale = 0.0f;
    AudioSource& source = makeSource("click");  // 0.5 s
    source.play();
    frames(2);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, ALoopGoesRoundUntilItIsToldToStop) {
    AudioSource& source = makeSource("beep", true);
    source.play();
    source.playOneShot(ClipRef{"click"});
    frames(5);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), 0.25f);       // 1.25 s into a 1 s loop
    EXPECT_EQ(out->voicesPlaying("click"), 0u);  // the one-shot ended after 0.5 s

    source.setLoop(false);  // the current pass is the last
    // The running voice is told about the change and is not restarted, so its position of 0.25 s
    // is kept.
    ASSERT_EQ(out->callsOf(Kind::Looping).size(), 1u);
    EXPECT_FALSE(out->callsOf(Kind::Looping).front().loop);
    // Two frames take it from 0.25 s to 0.75 s, still inside the last pass. The third reaches the
    // full second, where it now ends.
    frames(2);
    EXPECT_TRUE(source.isPlaying());
    frames(1);
    EXPECT_FALSE(source.isPlaying());
}

// Plays its source's clip from its start step, in the middle of a frame.
class PlaysOnStart : public engine::Component {
  public:
    void start() override { getComponent<AudioSource>()->play(); }
};

TEST_F(AudioTest, AVoiceStartedDuringAFrameCountsFromTheNext) {
    AudioSource& source = makeSource("beep");
    // With this off, the component added below is what starts the clip, during the tick.
    source.playOnAwake = false;
    source.gameObject().addComponent<PlaysOnStart>();
    frames(1);  // started here
    ASSERT_TRUE(source.isPlaying());
    // The frame that started the voice adds nothing to its time. Four more frames are needed for
    // the 1 s clip, and counting the first would end it one frame early.
    EXPECT_EQ(source.time(), 0.0f);
    frames(3);
    EXPECT_TRUE(source.isPlaying());
    frames(1);
    EXPECT_FALSE(source.isPlaying());
}

// ---- lifetime

TEST_F(AudioTest, ASourceDestroyedWhilePlayingStopsItsVoices) {
    AudioSource& source = makeSource("music", true);
    source.play();
    source.playOneShot(ClipRef{"beep"});
    // The handle lets the test ask whether the source still exists without touching a destroyed
    // object.
    const engine::Ref<AudioSource> handle(source);
    device.destroy(source.gameObject());
    frames(1);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(out->voices().empty());
    // One Stop is for the looping clip and one for the one-shot. A looping voice would otherwise
    // have no end of its own.
    EXPECT_EQ(out->callsOf(Kind::Stop).size(), 2u);
    EXPECT_EQ(system->voiceCount(), 0u);
    frames(10);  // nothing left to end
    EXPECT_EQ(out->callsOf(Kind::Stop).size(), 2u);
}

TEST_F(AudioTest, TurningASourceOffSilencesItAndItCannotPlayWhileOff) {
    AudioSource& first = makeSource("music", true);
    first.play();
    first.setEnabled(false);
    EXPECT_TRUE(out->voices().empty());
    first.play();
    first.playOneShot(ClipRef{"beep"});
    EXPECT_TRUE(out->voices().empty());
    // Two attempts were refused, one for the clip and one for a one-shot, but the warning appears
    // once so that repeated calls do not flood the log.
    EXPECT_EQ(log.count("cannot play while it is disabled"), 1u);

    AudioSource& second = makeSource("music", true);
    second.play();
    // Here the whole object is switched off and not just the component, and the effect on the
    // voices has to be the same.
    second.gameObject().setActive(false);
    EXPECT_TRUE(out->voices().empty());
    second.playOnAwake = true;
    second.gameObject().setActive(true);  // plays again on its way back
    EXPECT_TRUE(second.isPlaying());
}

TEST_F(AudioTest, AnUnknownClipIsLoggedOnceAndPlaysNothing) {
    AudioSource& source = makeSource("fanfare");
    source.play();
    source.play();
    source.playOneShot(ClipRef{"fanfare"});
    EXPECT_TRUE(out->voices().empty());
    // Three attempts give a single message, which also covers the one-shot with the same unknown
    // name.
    EXPECT_EQ(log.count("plays 'fanfare', which is no clip of this device"), 1u);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, TooManyVoicesCutTheOldestOneShotFirst) {
    AudioSource& music = makeSource("music", true);
    music.play();
    AudioSource& effects = makeSource("click");
    // With the music this asks for kMaxVoices + 6 voices, so six clicks have to give way. The
    // music is the oldest voice of all, but it is a source's clip and not a one-shot, so it is
    // kept.
    for (std::size_t i = 0; i < AudioSystem::kMaxVoices + 5; ++i)
        effects.playOneShot(ClipRef{"click"});
    EXPECT_EQ(system->voiceCount(), AudioSystem::kMaxVoices);
    EXPECT_EQ(out->voices().size(), AudioSystem::kMaxVoices);
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(AudioTest, ANewBackendTakesOverTheClipsAndWhatPlays) {
    AudioSource& source = makeSource("music", true);
    source.setVolume(0.5f);
    source.play();
    frames(3);
    auto next = std::make_unique<RecordingBackend>();
    // The pointer is taken before the move, because next is empty afterwards.
    RecordingBackend* now = next.get();
    // The old backend is handed back to the caller. Holding it in old keeps out valid for the
    // checks that follow.
    const std::unique_ptr<AudioBackend> old = system->setBackend(std::move(next));
    EXPECT_EQ(old.get(), out);
    EXPECT_TRUE(out->voices().empty());  // the old output is silent
    // The new output has to receive the clips as well as the open voice, which arrives with its
    // volume and its loop setting.
    EXPECT_EQ(now->uploadedClipCount(), 3u);
    ASSERT_EQ(now->voices().size(), 1u);
    EXPECT_FLOAT_EQ(now->voices().begin()->second.volume, 0.5f);
    EXPECT_TRUE(now->voices().begin()->second.loop);
    source.stop();
    EXPECT_TRUE(now->voices().empty());
}

// ---- clips

TEST_F(AudioTest, BadClipsAreRefusedWithTheReason) {
    struct Case {
        AudioClip clip;
        const char* mentions;
    };
    // The first three fail on the name: empty, with path characters, or already used by the
    // fixture's "beep". The others fail on sample rate or length, and 8000 x 601 samples at 8000 a
    // second last 601 s, just one over the limit.
    const Case cases[] = {
        {silentClip("", 1.0f), "expected a plain name"},
        {silentClip("../escape", 1.0f), "expected a plain name"},
        {silentClip("beep", 1.0f), "the name is taken"},
        {AudioClip("low", std::vector<std::int16_t>(100), 1000), "sample rate 1000"},
        {AudioClip("high", std::vector<std::int16_t>(100), 400000), "sample rate 400000"},
        {AudioClip("long", std::vector<std::int16_t>(8000 * 601), 8000), "longer than 600 s"},
    };
    for (const Case& c : cases) {
        const engine::Status status = system->addClip(c.clip);
        EXPECT_FALSE(status) << c.mentions;
        EXPECT_NE(status.message().find(c.mentions), std::string::npos) << status.message();
    }
    // Refusal comes before the upload, so the backend never sees a bad clip and the list of names
    // stays as it was.
    EXPECT_TRUE(out->callsOf(Kind::Upload).empty());
    EXPECT_EQ(system->clipNames(), (std::vector<std::string>{"beep", "click", "music"}));
}

TEST(AudioClipTest, GeneratedClipsRenderOnDemandClippedAndSilentPastTheEnd) {
    // Four sample periods give four frames. The limits lie halfway between whole frames, so a
    // small rounding error in the time cannot pick the wrong branch.
    const AudioClip clip("ramp", 4.0f / kSampleRate, [](double t) {
        const double frame = t * kSampleRate;
        if (frame < 0.5) return 2.0f;  // clipped
        if (frame < 1.5) return -0.5f;
        if (frame < 2.5) return std::numeric_limits<float>::quiet_NaN();  // silence
        return -3.0f;
    });
    EXPECT_TRUE(clip.isGenerated());
    EXPECT_TRUE(clip.samples().empty());
    EXPECT_EQ(clip.frameCount(), 4u);
    // The buffer is two samples longer than the clip and filled with 99, so leaving the tail
    // unwritten would show.
    std::vector<std::int16_t> out(6, 99);
    clip.render(0, out);
    // Levels are limited to -1..1 and scaled by 32767: 2.0 gives 32767, -0.5 gives -16383.5 and
    // rounds to -16384, not-a-number gives 0 and -3.0 gives -32767. The last two samples lie past
    // the end.
    EXPECT_THAT(out, ::testing::ElementsAre(32767, -16384, 0, -32767, 0, 0));
    EXPECT_EQ(clip.renderAll().size(), 4u);
    const AudioClip negative("n", -5.0f, [](double) { return 0.0f; });
    EXPECT_EQ(negative.frameCount(), 0u);
    // Without a rate of its own the clip takes 44100 samples a second, so 22050 of them last half
    // a second.
    EXPECT_FLOAT_EQ(AudioClip("pcm", std::vector<std::int16_t>(22050)).length(), 0.5f);
}

// ---- devices side by side

TEST(AudioDevices, EachDeviceHasItsOwnClipsAndVoices) {
    LogRecorder log{"audio-test"};
    engine::Device first(audioDevice(log));
    engine::Device second(audioDevice(log));
    AudioSystem& a = installAudio(first);
    AudioSystem& b = installAudio(second);
    EXPECT_EQ(&installAudio(first), &a);  // a second install keeps the first
    EXPECT_EQ(log.count("Audio is already installed"), 1u);
    ASSERT_TRUE(a.addClip(silentClip("horn", 1.0f)));
    ASSERT_TRUE(b.addClip(silentClip("horn", 0.5f)));  // same name, another device
    auto& s1 = first.createObject("A").addComponent<AudioSource>();
    auto& s2 = second.createObject("B").addComponent<AudioSource>();
    s1.clip = s2.clip = ClipRef{"horn"};
    s1.play();
    s2.play();
    // Both devices advance by 0.5 s. That ends the short horn on the second device and leaves the
    // 1 s horn on the first halfway through.
    for (int i = 0; i < 2; ++i) {
        first.tick(0.25f);
        second.tick(0.25f);
    }
    EXPECT_TRUE(s1.isPlaying());
    EXPECT_FALSE(s2.isPlaying());
    // No backend was passed to installAudio, so this also checks that the default one records. A
    // cast to a reference throws if the type is another.
    auto& recorded = dynamic_cast<RecordingBackend&>(a.backend());
    EXPECT_EQ(recorded.voicesPlaying("horn"), 1u);
}

}  // namespace
}  // namespace audio::testing
