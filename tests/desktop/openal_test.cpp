/*
 * Tests the OpenAL backend in two ways. The loopback tests render the mix into memory and measure
 * its loudness, so volume, looping and stopping are checked on the sound itself. The device tests
 * install the backend under the audio model and follow a source's voice from play to destruction.
 * Both kinds skip themselves where OpenAL lacks the output they need.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audio_clip.hpp"
#include "audio/audio_source.hpp"
#include "audio/audio_system.hpp"
#include "audio/registration.hpp"
#include "desktop/openal_backend.hpp"
#include "engine/device.hpp"

#include <spdlog/spdlog.h>

namespace desktop {
namespace {

constexpr int kRate = 44100;

// A 440 Hz sine at half amplitude, computed from the time t, so no sound file is needed.
audio::AudioClip tone(const char* name, float seconds) {
    return audio::AudioClip(name, seconds, [](double t) {
        return 0.5f * static_cast<float>(std::sin(t * 2 * M_PI * 440));
    });
}

// The mix goes into memory: what a listener would hear, measured.
class OpenAlLoopbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = OpenAlBackend::openLoopback(*spdlog::default_logger(), kRate);
        if (!backend) GTEST_SKIP() << "OpenAL without loopback output";
    }

    // Root mean square of the next `seconds` of the mix, both channels.
    float loudness(float seconds = 0.05f) {
        // Two samples per frame, left and right: 0.05 s is 2205 frames, or 4410 samples. Every
        // call also moves the mix forward, which is why tests call this just to let time pass.
        std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * kRate) * 2);
        EXPECT_TRUE(backend->render(out));
        double sum = 0;
        for (std::int16_t s : out) sum += static_cast<double>(s) * s;
        return static_cast<float>(std::sqrt(sum / static_cast<double>(out.size())));
    }

    std::unique_ptr<OpenAlBackend> backend;
};

TEST_F(OpenAlLoopbackTest, VoicesSoundAtTheirVolumeUnderTheMaster) {
    backend->uploadClip(1, tone("tone", 2.0f));
    backend->startVoice(7, {1, 1.0f, false, 0.0f});
    loudness();  // past the start
    const float full = loudness();
    EXPECT_GT(full, 1000.0f);
    backend->setVoiceVolume(7, 0.5f);
    // This result is thrown away so that the change from the old volume to the new one stays out
    // of the next measurement.
    loudness();
    EXPECT_NEAR(loudness() / full, 0.5f, 0.08f);
    backend->setMasterVolume(0.0f);
    loudness();
    // Only 0.3 s of the 2 s tone has been rendered by now, so the silence comes from the master
    // volume and not from the clip ending.
    EXPECT_LT(loudness(), 5.0f);
    backend->setMasterVolume(1.0f);
    backend->stopVoice(7);
    EXPECT_LT(loudness(), 5.0f);
    EXPECT_EQ(backend->voiceCount(), 0u);
}

TEST_F(OpenAlLoopbackTest, LoopsKeepSoundingAndOneShotsEnd) {
    backend->uploadClip(1, tone("short", 0.05f));
    backend->startVoice(1, {1, 1.0f, true, 0.0f});
    backend->startVoice(2, {1, 1.0f, false, 0.0f});
    // Six times the clip's 0.05 s: the one-shot has run out, while the loop has started over
    // several times.
    loudness(0.3f);
    EXPECT_TRUE(backend->isSounding(1));
    EXPECT_FALSE(backend->isSounding(2));
    // Looping is switched off in mid-play; the voice then ends by itself without a call to
    // stopVoice.
    backend->setVoiceLooping(1, false);
    loudness(0.3f);
    EXPECT_FALSE(backend->isSounding(1));
}

TEST_F(OpenAlLoopbackTest, UnknownClipsAndVoicesAreIgnored) {
    backend->startVoice(1, {99, 1.0f, false, 0.0f});
    EXPECT_EQ(backend->voiceCount(), 0u);
    backend->setVoiceVolume(5, 1.0f);
    backend->setVoiceLooping(5, true);
    backend->stopVoice(5);
    backend->setMasterVolume(std::nanf(""));
    EXPECT_LT(loudness(), 5.0f);
}

TEST(OpenAlDevice, TheAudioModelPlaysThroughTheDefaultOutput) {
    // Tests run with ALSOFT_DRIVERS=null: a working device that makes no sound.
    engine::DeviceSettings settings;
    settings.name = "sound";
    engine::Device device(settings);
    audio::AudioSystem& system = audio::installAudio(device);
    ASSERT_TRUE(system.addClip(tone("tone", 1.0f)));
    if (!installOpenAlAudio(device)) GTEST_SKIP() << "no OpenAL output here";
    // The cast shows that the audio system now really uses the OpenAL backend, and gives access to
    // its voice count.
    auto* backend = dynamic_cast<OpenAlBackend*>(&system.backend());
    ASSERT_NE(backend, nullptr);
    engine::GameObject& object = device.createObject("speaker");
    auto& source = object.addComponent<audio::AudioSource>();
    // Keeps the source from starting anything itself, so the one-shot is the only voice to count.
    source.playOnAwake = false;
    source.playOneShot(audio::ClipRef{"tone"});
    device.tick(1.0f / 60.0f);
    EXPECT_EQ(backend->voiceCount(), 1u);
    device.destroy(object);
    device.tick(1.0f / 60.0f);
    EXPECT_EQ(backend->voiceCount(), 0u);
}

TEST(OpenAlDevice, InstallingWithoutAnAudioModelIsRefused) {
    engine::Device device;
    EXPECT_FALSE(installOpenAlAudio(device));
}

}  // namespace
}  // namespace desktop
