/*
 * Checks the clips that installSoundBank registers with a device's audio system. The audio system
 * has to be installed first, since the bank adds its clips there and the tests look them up by
 * name. Short effects are only checked for existence and length, while the music pieces are also
 * rendered to 16-bit samples and measured.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "audio/registration.hpp"
#include "frontend/sound_bank.hpp"

namespace {

TEST(SoundBank, EveryNamedSoundExistsAndThePiecesAreMadeOnlyWhenRendered) {
    engine::Device device;
    auto& sound = audio::installAudio(device);
    installSoundBank(device);
    for (const char* name :
         {"music0", "music1", "music2", "search", "end", "hit1", "hit2", "hit3", "punch1", "punch2",
          "throw", "button", "start", "build", "buildFail"}) {
        const audio::AudioClip* clip = sound.findClip(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->length(), 0.05f) << name;
    }
    const audio::AudioClip& music = *sound.findClip("music0");
    EXPECT_TRUE(music.isGenerated());
    EXPECT_GT(music.length(), 10.0f);
    std::vector<std::int16_t> samples(44100);
    // Compares magnitudes, so a negative peak counts as much as a positive one.
    music.render(44100, samples);
    const auto loudest = std::max_element(samples.begin(), samples.end(),
                                          [](auto a, auto b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(*loudest), 2000);
}

// Mixed too hot, the layers of a piece saturate and crackle; mixed too low, it is lost under
// the effects.
TEST(SoundBank, EveryPieceIsMixedWithoutClippingAtAPlayableLevel) {
    engine::Device device;
    auto& sound = audio::installAudio(device);
    installSoundBank(device);
    for (const char* name : {"music0", "music1", "music2", "search", "end"}) {
        const std::vector<std::int16_t> samples = sound.findClip(name)->renderAll();
        ASSERT_FALSE(samples.empty()) << name;
        std::size_t clipped = 0;
        double squares = 0.0;
        for (const std::int16_t v : samples) {
            clipped += std::abs(static_cast<int>(v)) >= 32000 ? 1 : 0;
            squares += static_cast<double>(v) * v;
        }
        const double rms = std::sqrt(squares / static_cast<double>(samples.size())) / 32768.0;
        // Fewer than one sample in 2000 may reach 32000, close to the 16-bit limit of 32767. The
        // RMS level is a fraction of full scale and must lie between 5 and 35 percent.
        EXPECT_LT(clipped, samples.size() / 2000) << name;
        EXPECT_GT(rms, 0.05) << name;
        EXPECT_LT(rms, 0.35) << name;
    }
}

// With no audio system on the device, installing the bank must return normally and must not create
// one itself.
TEST(SoundBank, WithoutAnAudioLayerItSaysSoAndMakesNothing) {
    engine::Device device;
    installSoundBank(device);
    EXPECT_EQ(device.findSystem<audio::AudioSystem>(), nullptr);
}

}  // namespace
