// The start of every run: the splash, the loading bar that lets the menu in, the curtain over
// a match scene, and the overlay and music player that outlive their scenes.
#include <functional>

#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "audio/recording_backend.hpp"
#include "frontend/music_controller.hpp"
#include "match/loading.hpp"
#include "match/splash_script.hpp"
#include "match_lab.hpp"
#include "push/local_push.hpp"
#include "ui/rect_transform.hpp"

namespace game_testing {
namespace {

const std::string kSplash = "Splash";
const std::string kLoading = "Loading";
const std::string kMenu = "Match-Launcher";

std::string sceneOf(GameDevice& d) {
    return d.device.scenes().activeSceneName();
}

// Frames of one device alone, `dt` seconds each: no server step, so its launcher stays
// unconnected and nothing but the test moves it on.
int framesAlone(GameDevice& d, float dt, const std::function<bool()>& done, int limit = 600) {
    int n = 0;
    for (; n < limit && !done(); ++n) d.device.tick(dt);
    return n;
}

float barWidth(Loading& overlay) {
    return overlay.bar->getComponent<ui::RectTransform>()->size().x;
}

int rootsNamed(GameDevice& d, const std::string& name) {
    int n = 0;
    for (engine::GameObject* o : d.device.rootObjects()) n += o->name() == name ? 1 : 0;
    return n;
}

TEST(Splash, FixesTheFrameRateStartsThePushClientAndHoldsLoadingForHalfASecond) {
    struct Case {
        float readSeconds;  // how long the scene "Loading" takes to read
        float enters;       // seconds until it is in
    };
    for (const Case c : {Case{0.0f, 0.5f}, Case{1.2f, 1.2f}}) {
        MatchLab lab;
        GameDevice& d = lab.add("Ann");
        d.device.scenes().setAsyncReadSeconds(c.readSeconds);
        push::findLocal(d.device)->open({"7", "Season two", "is here"});
        d.device.scenes().loadScene(kSplash);
        EXPECT_EQ(d.device.time().targetFrameRate, 60);
        EXPECT_EQ(d.device.time().vSyncCount, 0);
        const int frames = framesAlone(d, MatchLab::kFrame, [&] { return sceneOf(d) != kSplash; });
        EXPECT_EQ(sceneOf(d), kLoading);
        EXPECT_NEAR(frames * MatchLab::kFrame, c.enters, 3 * MatchLab::kFrame) << c.readSeconds;

        push::LocalPush& client = *push::findLocal(d.device);
        EXPECT_TRUE(client.initialised());
        EXPECT_EQ(client.applicationId().size(), 36u);
        EXPECT_EQ(client.foregroundDisplay(), push::ForegroundDisplay::SystemNotification);
        EXPECT_TRUE(d.log.contains("Notification opened: Season two (7)"));
        EXPECT_TRUE(d.log.contains("Tracking permission: not checked"));
        // The opened handler outlives the splash.
        client.open({"8", "Back again", ""});
        EXPECT_TRUE(d.log.contains("Notification opened: Back again (8)"));
    }
}

TEST(Splash, ABadPushApplicationIdIsReportedAndTheGameGoesOn) {
    MatchLab lab;
    GameDevice& d = lab.add("Ann");
    d.device.scenes().loadScene(kSplash);
    d.device.findObjectOfType<splashScript>()->pushAppId = "12345";
    framesAlone(d, MatchLab::kFrame, [&] { return sceneOf(d) != kSplash; });
    EXPECT_EQ(sceneOf(d), kLoading);
    EXPECT_FALSE(push::findLocal(d.device)->initialised());
    EXPECT_TRUE(d.log.contains("application id '12345'"));
}

TEST(LoadingBar, TheMenuEntersOnlyOnceTheBarIsFullHoweverFastItLoads) {
    struct Case {
        float readSeconds;  // of the menu scene
        float enters;       // seconds: the bar's 780 units at 500 a second, or the read
    };
    for (const Case c : {Case{0.2f, 1.56f}, Case{3.0f, 3.0f}}) {
        MatchLab lab;
        GameDevice& d = lab.add("Ann");
        d.device.scenes().setAsyncReadSeconds(c.readSeconds);
        lab.boot(d);
        Loading& overlay = *Loading::instance(d.device);
        float widthBefore = 0.0f;
        int fullAt = -1;
        const int frames = framesAlone(d, MatchLab::kFrame, [&] {
            if (sceneOf(d) != kLoading) return true;
            widthBefore = barWidth(overlay);
            if (fullAt < 0 && overlay.f >= Loading::kFull) fullAt = d.device.time().frameCount;
            return false;
        });
        EXPECT_EQ(sceneOf(d), kMenu);
        EXPECT_FLOAT_EQ(widthBefore, Loading::kFull) << c.readSeconds;
        EXPECT_NEAR(fullAt * MatchLab::kFrame, 1.56f, 2 * MatchLab::kFrame) << c.readSeconds;
        EXPECT_GE(frames * MatchLab::kFrame, c.enters) << c.readSeconds;
        EXPECT_LE(frames * MatchLab::kFrame, c.enters + 4 * MatchLab::kFrame) << c.readSeconds;
    }
}

TEST(LoadingCurtain, OverAnotherSceneTheBarGrowsAbout13UnitsAFrameAt30FramesPerSecond) {
    MatchLab lab;
    GameDevice& d = lab.add("Ann");
    lab.boot(d);
    framesAlone(d, MatchLab::kFrame, [&] { return sceneOf(d) == kMenu; });
    d.device.tick(MatchLab::kFrame);  // the menu's start steps hide the overlay
    Loading& overlay = *Loading::instance(d.device);
    ASSERT_FALSE(overlay.gameObject().activeSelf());

    auto load = networkedLevelLoad(d.device, "Arena-0");
    EXPECT_TRUE(overlay.gameObject().activeSelf());
    EXPECT_EQ(overlay.f, 0.0f);
    const float frame = 1.0f / 30.0f;
    d.device.tick(frame);
    EXPECT_NEAR(overlay.f, 13.33f, 0.01f);
    const int frames = framesAlone(d, frame, [&] { return overlay.f >= Loading::kFull; });
    EXPECT_NEAR((frames + 1) * frame, 1.95f, frame);
    EXPECT_FLOAT_EQ(barWidth(overlay), Loading::kFull);
    EXPECT_EQ(sceneOf(d), kMenu);  // held until the caller lets it in
    load->allowSceneActivation = true;
    d.device.tick(frame);
    EXPECT_EQ(sceneOf(d), "Arena-0");
    EXPECT_EQ(Loading::instance(d.device), &overlay);
    EXPECT_FLOAT_EQ(overlay.f, Loading::kFull);
}

// Two players from the splash into one match: each device's overlay is the curtain over the
// match scene until play starts, and outlives it; the music player too. The one knocked out
// goes back through "Loading", whose new overlay replaces the old one and whose copy of the
// music player removes itself, leaving the music playing; the other player's match goes on.
TEST(BootChain, TwoPlayersFromTheSplashToAMatchAndOneBackToTheMenu) {
    MatchLab lab;
    GameDevice& ann = lab.add("Ann", 2);
    GameDevice& ben = lab.add("Ben", 2);
    for (GameDevice* d : {&ann, &ben}) prefs(d->device).setInt(settings_keys::kMusic, 1);
    ann.device.scenes().loadScene(kSplash);
    ASSERT_TRUE(lab.runUntil([&] { return ann.client().isInRoom(); }));
    ben.device.scenes().loadScene(kSplash);
    ASSERT_TRUE(lab.runUntil([&] { return sceneOf(ben) == kMenu; }));
    Loading* firstOverlay[] = {Loading::instance(ann.device), Loading::instance(ben.device)};
    MusicController* player = MusicController::instance(ann.device);
    ASSERT_NE(player, nullptr);
    player->PlayMusic();

    // The curtain: up over the match scene until play starts, then hidden.
    bool curtainSeen = false;
    ASSERT_TRUE(lab.runUntil([&] {
        curtainSeen = curtainSeen || (sceneOf(ben) != kMenu &&
                                      Loading::instance(ben.device)->gameObject().activeSelf());
        return lab.allSeeSevenFighters() && ann.match()->minionsInstantiated &&
               ben.match()->minionsInstantiated;
    }));
    EXPECT_TRUE(curtainSeen);
    for (int i = 0; GameDevice * d : {&ann, &ben}) {
        EXPECT_EQ(Loading::instance(d->device), firstOverlay[i++]);
        EXPECT_FALSE(Loading::instance(d->device)->gameObject().activeSelf());
    }
    EXPECT_EQ(MusicController::instance(ann.device), player);
    const std::string track = player->audioSource->clip.name;
    EXPECT_TRUE(player->audioSource->isPlaying());

    // Knocked out: the closing piece sounds over the music, and four seconds later the device
    // leaves for "Loading".
    ann.ownHuman()->Health = 0.0f;
    lab.frame();
    auto* out = dynamic_cast<audio::RecordingBackend*>(
        &ann.device.findSystem<audio::AudioSystem>()->backend());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->voicesPlaying("end"), 1u);
    ASSERT_TRUE(lab.runUntil([&] { return sceneOf(ann) == kLoading; }, 5 * 60));
    lab.frame();
    EXPECT_NE(Loading::instance(ann.device), firstOverlay[0]);
    EXPECT_EQ(rootsNamed(ann, "LoadingCanvas"), 1);  // the earlier overlay went
    EXPECT_EQ(rootsNamed(ann, "Music"), 1);          // the scene's copy removed itself
    EXPECT_EQ(MusicController::instance(ann.device), player);
    EXPECT_EQ(player->audioSource->clip.name, track);
    EXPECT_TRUE(player->audioSource->isPlaying());
    ASSERT_TRUE(lab.runUntil([&] { return sceneOf(ann) == kMenu; }));
    EXPECT_EQ(ben.fighters().size(), 6u);  // the other match goes on without Ann
    EXPECT_EQ(Loading::instance(ben.device), firstOverlay[1]);
}

}  // namespace
}  // namespace game_testing
