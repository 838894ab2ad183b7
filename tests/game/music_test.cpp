// The music player and the interface sounds: what plays under which setting, the fades, and
// the one player that outlives its scenes.
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "audio/recording_backend.hpp"
#include "audio/registration.hpp"
#include "frontend/music_controller.hpp"
#include "frontend/sound_bank.hpp"
#include "frontend/sound_controller.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "support/log_recorder.hpp"

namespace {

// The fixed step of every tick in the rig; the frame counts in the fade tests depend on it.
constexpr float kFrame = 1.0f / 60.0f;

// A device with the game's sounds, a music player and a sound player built as the scenes
// build them, and a silent output that keeps what it was asked to play.
struct MusicRig {
    // The device owns the objects behind the three raw pointers below, which are valid as long as
    // the rig lives.
    engine::Device device;
    audio::RecordingBackend* out = nullptr;
    MusicController* music = nullptr;
    SoundController* sounds = nullptr;

    explicit MusicRig(std::uint64_t seed = 1, std::shared_ptr<spdlog::logger> logger = {})
        : device(settings(seed, std::move(logger))) {
        auto backend = std::make_unique<audio::RecordingBackend>();
        // The pointer is taken before the move hands the backend over; afterwards the rig just
        // observes it.
        out = backend.get();
        audio::installAudio(device, std::move(backend));
        installSoundBank(device);
        music = &addPlayer<MusicController>("Music");
        // Position matters: 0 to 2 are the background tracks, 3 is the search track and 4 the
        // closing piece.
        music->musics = {{"music0"}, {"music1"}, {"music2"}, {"search"}, {"end"}};
        sounds = &addPlayer<SoundController>("Sounds");
        sounds->buttonSound = {"button"};
        sounds->startSound = {"start"};
        sounds->buildSound = {"build"};
        sounds->buildFailSound = {"buildFail"};
    }

    // Static because the constructor calls it to build the device, before the members that follow
    // exist.
    static engine::DeviceSettings settings(std::uint64_t seed,
                                           std::shared_ptr<spdlog::logger> logger) {
        engine::DeviceSettings s;
        s.seed = seed;
        s.logger = std::move(logger);
        return s;
    }

    template <class Player>
    Player& addPlayer(const char* name) {
        engine::GameObject& object = device.createObject(name);
        auto& source = object.addComponent<audio::AudioSource>();
        // With this off, a voice in the output comes from a Play call in the test and not from the
        // object waking up.
        source.playOnAwake = false;
        Player& player = object.addComponent<Player>();
        player.audioSource = engine::Ref<audio::AudioSource>(source);
        return player;
    }

    void setting(std::string_view key, int value) { prefs(device).setInt(key, value); }
    audio::AudioSource& source() { return *music->audioSource; }
    std::size_t playing(const std::string& clip) const { return out->voicesPlaying(clip); }
    void frame() { device.tick(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames until `done` holds (at most `limit`); how many ran.
    int framesUntil(const std::function<bool()>& done, int limit = 600) {
        // The condition is tested before each frame, so the result is 0 when it already holds, and
        // the condition runs once more than the frames counted. Reaching the limit returns the
        // limit without failing, so callers must check the outcome themselves.
        int n = 0;
        for (; n < limit && !done(); ++n) frame();
        return n;
    }
};

TEST(MusicController, PlaysOnlyWhileMusicIsOnAndStopStillFadesWhatPlays) {
    struct Case {
        const char* what;
        std::function<void(MusicController&)> play;
        const char* clip;  // what sounds with music on
    };
    const Case cases[] = {
        {"PlaySearch", [](MusicController& m) { m.PlaySearch(); }, "search"},
        {"PlayEnd", [](MusicController& m) { m.PlayEnd(); }, "end"},
        {"PlayDeathTune", [](MusicController& m) { m.PlayDeathTune(); }, "end"},
    };
    for (const Case& c : cases) {
        // An unwritten setting must behave like 0, so a new rig is built for each value and no
        // earlier write carries over.
        for (const int setting : {-1, 0, 1}) {  // -1: never written (a fresh install)
            MusicRig rig;
            if (setting >= 0) rig.setting(settings_keys::kMusic, setting);
            c.play(*rig.music);
            rig.frame();
            EXPECT_EQ(rig.playing(c.clip), setting == 1 ? 1u : 0u) << c.what << " " << setting;
            EXPECT_EQ(rig.out->voices().size(), setting == 1 ? 1u : 0u) << c.what;
        }
    }
    // Switched off while a track plays: StopMusic does not read the setting.
    MusicRig rig;
    rig.setting(settings_keys::kMusic, 1);
    rig.music->PlaySearch();
    rig.framesUntil([&] { return rig.source().volume() >= 0.25f; });
    // The setting goes off before StopMusic; a stop that checked it would return early and leave
    // the track playing.
    rig.setting(settings_keys::kMusic, 0);
    rig.music->StopMusic();
    rig.framesUntil([&] { return !rig.source().isPlaying(); });
    EXPECT_EQ(rig.playing("search"), 0u);
}

TEST(MusicController, PlayMusicPicksOnlyTheThreeBackgroundTracks) {
    std::set<std::string> picked;
    // Each seed gives one pick, and fixed seeds make the set the same on every run. The search and
    // closing tracks are in the list too, so picking from its full length would show up here.
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        MusicRig rig(seed);
        rig.setting(settings_keys::kMusic, 1);
        rig.music->PlayMusic();
        picked.insert(rig.source().clip.name);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"music0", "music1", "music2"}));
}

TEST(MusicController, AStopAndAPlayInOneFrameFadeTheNewTrackInFromSilenceInAboutASecond) {
    MusicRig rig;
    rig.setting(settings_keys::kMusic, 1);
    rig.music->PlayMusic();
    rig.framesUntil([&] { return rig.source().volume() >= 0.25f; });
    rig.music->StopMusic();
    rig.music->PlaySearch();
    EXPECT_EQ(rig.source().clip.name, "search");
    // Starting below any volume makes the first reading, at silence, count as a rise. The
    // condition runs frames + 1 times, hence the same number of rises below.
    float last = -1.0f;
    int rising = 0;
    const int frames = rig.framesUntil([&] {
        const float v = rig.source().volume();
        rising += v > last ? 1 : 0;
        last = v;
        return v >= 0.25f;
    });
    // 1/4 of the frame time a frame: 60 frames at 60 per second; the last step may overshoot.
    EXPECT_NEAR(frames, 60, 2);
    EXPECT_EQ(rising, frames + 1);  // never a step down: the fade-out was cancelled
    // A step is 1/240, about 0.0042, so the volume may pass 0.25 by at most that much, plus a
    // little for rounding.
    EXPECT_LT(rig.source().volume(), 0.25f + kFrame / 4.0f + 1e-4f);
    rig.frames(30);
    EXPECT_FLOAT_EQ(rig.source().volume(), last);  // the fade ended there
    EXPECT_EQ(rig.playing("search"), 1u);
}

TEST(MusicController, AFadeOutLastsAboutASecondAndFromSilenceStopsAtOnce) {
    struct Case {
        float startVolume;
        int frames;  // until the source stops
    };
    // Equal times from 0.25 and 0.8 mean the step scales with the starting volume: about 0.0042 a
    // frame for the first and 0.0133 for the second. From zero there is nothing to fade, and the
    // source stops without waiting a frame.
    for (const Case c : {Case{0.25f, 60}, Case{0.8f, 60}, Case{0.0f, 0}}) {
        MusicRig rig;
        rig.setting(settings_keys::kMusic, 1);
        rig.music->PlayMusic();
        rig.frame();
        // Set after the frame so that the fade-in just started does not change the value before
        // StopMusic reads it.
        rig.source().setVolume(c.startVolume);
        rig.music->StopMusic();
        const int frames = rig.framesUntil([&] { return !rig.source().isPlaying(); });
        EXPECT_NEAR(frames, c.frames, 2) << c.startVolume;
        EXPECT_EQ(rig.out->voices().size(), 0u) << c.startVolume;
    }
}

TEST(MusicController, PlayEndCutsTheTrackAtOnceAndPlaysTheClosingPieceAtAQuarter) {
    MusicRig rig;
    rig.setting(settings_keys::kMusic, 1);
    rig.music->PlayMusic();
    rig.framesUntil([&] { return rig.source().volume() >= 0.25f; });
    const std::string track = rig.source().clip.name;
    rig.music->StopMusic();
    rig.music->PlayEnd();
    EXPECT_EQ(rig.playing(track), 0u);  // no fade: gone in the same call
    // The source keeps the old clip, so the closing piece sounds as a separate voice and is looked
    // up in the output instead.
    EXPECT_EQ(rig.source().clip.name, track);
    ASSERT_EQ(rig.playing("end"), 1u);
    EXPECT_FLOAT_EQ(rig.out->voices().begin()->second.volume, 0.25f);
    // 120 frames are twice the length of a fade-out, enough for a leftover one to have silenced
    // the piece.
    rig.frames(120);
    EXPECT_EQ(rig.playing("end"), 1u);  // StopMusic's fade-out was cancelled
}

TEST(MusicController, AShortTrackListIsReportedNotReadPastItsEnd) {
    test_support::LogRecorder log("music");
    MusicRig rig(1, log.logger);
    rig.setting(settings_keys::kMusic, 1);
    // Indices 0 to 2 remain, so the search and closing tracks are missing while PlayMusic still
    // has its full choice. Music is on, so the silence below comes from the missing tracks and not
    // from the setting.
    rig.music->musics.resize(3);
    rig.music->PlaySearch();
    rig.music->PlayEnd();
    rig.frame();
    EXPECT_EQ(rig.out->voices().size(), 0u);
    EXPECT_TRUE(log.contains("no track 3"));
    EXPECT_TRUE(log.contains("no track 4"));
    rig.music->PlayMusic();
    rig.frame();
    EXPECT_EQ(rig.out->voices().size(), 1u);
}

TEST(SoundController, EachEffectPlaysOnceWithSoundOnAndNothingOtherwise) {
    struct Case {
        // Member pointers let one loop drive all four effects; each is called through the rig's
        // own controller.
        void (SoundController::*play)();
        const char* clip;
    };
    const Case cases[] = {{&SoundController::PlayButton, "button"},
                          {&SoundController::PlayStart, "start"},
                          {&SoundController::PlayBuild, "build"},
                          {&SoundController::PlayBuildFail, "buildFail"}};
    for (const Case& c : cases) {
        for (const int setting : {-1, 0, 1}) {
            MusicRig rig;
            if (setting >= 0) rig.setting(settings_keys::kSound, setting);
            (rig.sounds->*c.play)();
            (rig.sounds->*c.play)();  // one-shots overlap
            // Two calls with no frame between them must give two voices; one would mean the second
            // call had cut off the first.
            EXPECT_EQ(rig.playing(c.clip), setting == 1 ? 2u : 0u) << c.clip << " " << setting;
        }
    }
}

}  // namespace
