#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/mediation_settings.hpp"
#include "ads/stand_in_ads.hpp"
#include "engine/device.hpp"
#include "recording_analytics.hpp"
#include "services/korvel_mediation.hpp"
#include "services/mediation_log.hpp"
#include "services/my_app_start.hpp"
#include "support/log_recorder.hpp"
#include "ui/button.hpp"
#include "ui/registration.hpp"

namespace {

using Korvel::Mediation::KorvelMediation;
namespace mediation_log = Korvel::Mediation::mediation_log;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kAppKey = "key-from-the-environment";

// A device with the stand-in network, a settings record, a recording analytics client and
// the wrapper on its services object, started.
struct MediationRig {
    // Declared ahead of device, whose settings take their logger from it.
    test_support::LogRecorder log{"mediation"};
    engine::Device device{settings(log)};
    std::vector<std::string> analyticsCalls;
    std::vector<std::string> callbacks;
    // Not owned here; the constructor takes the address of what installStandInAds returns.
    ads::StandInAds* sdk = nullptr;

    explicit MediationRig(ads::StandInOptions options = {}, bool withRecord = true,
                          bool adapterDebug = false) {
        ui::installUi(device);
        sdk = &ads::installStandInAds(device, options);
        if (withRecord)
            ads::installSettingsRecord(device, ads::SettingsRecord{kAppKey, adapterDebug});
        analytics::install(device,
                           std::make_unique<services_testing::RecordingAnalytics>(analyticsCalls));
        // The wrapper comes last, so the network, the settings record and the analytics client are
        // in place when the tick below starts it.
        device.createObject("Services").addComponent<KorvelMediation>();
        device.tick(kFrame);
    }
    static engine::DeviceSettings settings(const test_support::LogRecorder& recorder) {
        engine::DeviceSettings s;
        s.name = "phone";
        s.logger = recorder.logger;
        return s;
    }
    // Usable only while the component exists, as the result of ins is dereferenced without a
    // check.
    KorvelMediation& wrapper() { return *KorvelMediation::ins(device); }
    void seconds(float s) {
        // Adding 0.5 rounds to the nearest whole frame. Two seconds make 120 ticks, where plain
        // truncation could give 119 if the division fell slightly short.
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) device.tick(kFrame);
    }
    // What each callback saw of the game's clock when it ran.
    void requestVideo() {
        // The lambdas hold the rig's address, so the rig has to stay alive and in place until the
        // video is over.
        wrapper().ShowRewarded([this] { callbacks.push_back("reward at " + scale()); },
                               [this] { callbacks.push_back("close at " + scale()); },
                               "Game_Reward");
    }
    // The cast cuts off fractions, so a running clock reads "1" and a stopped one "0".
    std::string scale() const { return std::to_string(static_cast<int>(device.time().timeScale)); }
    // The extra 0.1 seconds are six frames of margin past the loading time.
    void waitForVideo() { seconds(sdk->options().loadSeconds + 0.1f); }
};

const std::string kAdUser = "event ad_user ad_type=Rewarded ad_placement=Game_Reward";

TEST(MediationTest, NoVideoReadyLogsTwoLinesAndLeavesTheGameRunning) {
    ads::StandInOptions none;
    none.fill = ads::VideoFill::None;
    MediationRig rig(none);
    rig.seconds(2.0f);
    rig.requestVideo();
    // Ten more seconds show that a refused request is not kept and served later.
    rig.seconds(10.0f);
    EXPECT_EQ(rig.log.count(std::string(mediation_log::kShowClicked)), 1u);
    EXPECT_EQ(rig.log.count(std::string(mediation_log::kNoVideo)), 1u);
    EXPECT_TRUE(rig.callbacks.empty());
    EXPECT_TRUE(rig.analyticsCalls.empty());
    EXPECT_EQ(rig.device.time().timeScale, 1.0f);
}

TEST(MediationTest, ACompletedVideoStopsTheGameSendsOneEventThenRewardsAndCloses) {
    MediationRig rig;
    rig.waitForVideo();
    ASSERT_TRUE(rig.sdk->isRewardedVideoAvailable());
    rig.requestVideo();
    // No tick lies between the request and these checks: the clock stops and the event goes out as
    // soon as the video is shown, not when it is finished.
    EXPECT_EQ(rig.device.time().timeScale, 0.0f);
    EXPECT_EQ(rig.analyticsCalls, std::vector<std::string>{kAdUser});

    // The video keeps playing although timeScale is 0, so its length is not measured in scaled
    // game time. One second remains after this line, and the 1.5 seconds further down go half a
    // second past the end.
    rig.seconds(rig.sdk->options().videoSeconds - 1.0f);
    rig.sdk->close();  // not before the end
    EXPECT_TRUE(rig.callbacks.empty());
    EXPECT_EQ(rig.device.time().timeScale, 0.0f);
    rig.seconds(1.5f);
    ASSERT_EQ(rig.sdk->phase(), ads::StandInAds::Phase::Ended);
    rig.sdk->close();
    // Both callbacks saw a scale of 1, so the clock has to be restored before either runs, and the
    // reward comes before the close.
    EXPECT_EQ(rig.callbacks, (std::vector<std::string>{"reward at 1", "close at 1"}));
    EXPECT_EQ(rig.device.time().timeScale, 1.0f);
    EXPECT_EQ(rig.analyticsCalls.size(), 1u);
    EXPECT_TRUE(rig.log.contains(
        "Mediation: I got RewardedVideoAdRewardedEvent, amount = 10 name = Minions"));
    EXPECT_TRUE(rig.log.contains("Mediation: I got RewardedVideoAdClosedEvent"));
}

TEST(MediationTest, AShowFailureWritesItsLineWithTwoSpacesAndTheGameGoesOn) {
    ads::StandInOptions failing;
    failing.fill = ads::VideoFill::ShowFails;
    MediationRig rig(failing);
    rig.waitForVideo();
    rig.requestVideo();
    rig.seconds(8.0f);
    EXPECT_TRUE(rig.log.contains(
        "Mediation: I got RewardedVideoAdShowFailedEvent, code :  520, description : Show Fail - "
        "forced by the options"));
    // A failed show counts neither as a reward nor as a close, and must not leave the clock
    // stopped.
    EXPECT_TRUE(rig.callbacks.empty());
    EXPECT_EQ(rig.device.time().timeScale, 1.0f);
}

TEST(MediationTest, ImpressionDataIsLoggedOnlyWithARecord) {
    MediationRig rig;
    // Starting up has already written lines, so the null case is compared with this count and not
    // with zero.
    const std::size_t before = rig.log.written();
    // The event may carry a null pointer; the handler must then stay silent rather than read it.
    rig.sdk->events.impressionDataReady.fire(nullptr);
    EXPECT_EQ(rig.log.written(), before);
    const ads::ImpressionData data{"network=x revenue=0.01"};
    rig.sdk->events.impressionDataReady.fire(&data);
    EXPECT_TRUE(rig.log.contains(
        "Mediation: ImpressionSuccessEvent impressionData = network=x revenue=0.01"));
}

TEST(MediationTest, StartInitialisesWithTheDeviceIdentityAndTheKeyWithoutLoggingIt) {
    // Default options, with a settings record, and adapterDebug switched on.
    MediationRig rig({}, true, true);
    EXPECT_TRUE(rig.sdk->clientSideCallbacks());
    EXPECT_TRUE(rig.sdk->initialisedWithKey(kAppKey));
    EXPECT_EQ(rig.sdk->userId(), ads::deviceUniqueIdentifier(rig.device));
    EXPECT_EQ(rig.device.facts().sleepTimeout, -1);
    EXPECT_TRUE(rig.log.contains("Mediation: advertiser id = " + rig.wrapper().GetAdvertiserID()));
    EXPECT_TRUE(rig.log.contains("Mediation: plugin version = stand-in 1.0"));
    EXPECT_TRUE(rig.log.contains("Mediation: I got SegmentReceivedEvent, all-players"));
    // The SDK was given the key, as checked above, but no log line may contain it.
    EXPECT_FALSE(rig.log.contains(kAppKey));

    // Without a settings record there is no key, so the network stays uninitialised, and the
    // wrapper writes no line about it.
    MediationRig withoutRecord({}, false);
    EXPECT_EQ(withoutRecord.sdk->phase(), ads::StandInAds::Phase::Uninitialised);
    EXPECT_EQ(withoutRecord.log.written(), 0u);
}

TEST(MediationTest, PausesReachTheSdkFromBothComponentsAndStopTheVideoClock) {
    MediationRig rig;
    rig.device.createObject("AppStart").addComponent<MyAppStart>();
    rig.waitForVideo();
    rig.requestVideo();
    const float left = rig.sdk->secondsLeft();
    rig.device.setApplicationPaused(true);
    rig.seconds(1.0f);
    // An exact comparison of floats is right here: during a pause the value must not change at
    // all, although a second of ticks goes by.
    EXPECT_EQ(rig.sdk->secondsLeft(), left);
    rig.device.setApplicationPaused(false);
    // Two components each report the pause and the resume, which makes 4.
    EXPECT_EQ(rig.sdk->pauseReports(), 4);
    EXPECT_TRUE(rig.log.contains("Mediation: OnApplicationPause = True"));
    EXPECT_TRUE(rig.log.contains("MyAppStart: OnApplicationPause = False"));
}

// The stand-in's whole life, as the wrapper's handlers hear it.
TEST(StandInAdsTest, AllTenEventsComeInTheirOrderAndTheVideoIsDrawnUntilItsClose) {
    MediationRig rig;
    std::vector<std::string> heard;
    ads::AdEvents& e = rig.sdk->events;
    e.rewardedVideoAvailabilityChanged.subscribe(
        [&](bool a) { heard.push_back(a ? "available" : "unavailable"); });
    e.rewardedVideoAdOpened.subscribe([&] { heard.push_back("opened"); });
    e.impressionDataReady.subscribe(
        [&](const ads::ImpressionData*) { heard.push_back("impression"); });
    e.rewardedVideoAdStarted.subscribe([&] { heard.push_back("started"); });
    e.rewardedVideoAdClicked.subscribe(
        [&](const ads::RewardPlacement&) { heard.push_back("clicked"); });
    e.rewardedVideoAdEnded.subscribe([&] { heard.push_back("ended"); });
    e.rewardedVideoAdRewarded.subscribe(
        [&](const ads::RewardPlacement&) { heard.push_back("rewarded"); });
    e.rewardedVideoAdClosed.subscribe([&] { heard.push_back("closed"); });
    e.rewardedVideoAdShowFailed.subscribe([&](const ads::AdError&) { heard.push_back("failed"); });

    // Showing before a load has finished is answered with an event, the "failed" that heads the
    // expected list.
    rig.sdk->showRewardedVideo();  // nothing loaded yet
    rig.waitForVideo();
    rig.requestVideo();
    engine::GameObject* video = rig.device.find("AdVideo");
    ASSERT_NE(video, nullptr);
    rig.device.find("/AdVideo/Picture")->getComponent<ui::Button>()->press();
    EXPECT_EQ(rig.device.find("/AdVideo/Close"), nullptr);  // hidden while the video plays
    rig.seconds(rig.sdk->options().videoSeconds + 0.1f);
    // The lookup is repeated because the button can be found only now that the video has ended.
    engine::GameObject* close = rig.device.find("/AdVideo/Close");
    ASSERT_NE(close, nullptr);
    close->getComponent<ui::Button>()->press();
    rig.waitForVideo();
    // Showing uses up the loaded video, hence "unavailable" ahead of "opened". "clicked" comes
    // from pressing the picture, and the last "available" from another video that loads without
    // being asked for.
    EXPECT_EQ(heard, (std::vector<std::string>{"failed", "available", "unavailable", "opened",
                                               "impression", "started", "clicked", "ended",
                                               "rewarded", "closed", "available"}));
    EXPECT_EQ(rig.device.find("AdVideo"), nullptr);
    EXPECT_EQ(rig.callbacks, (std::vector<std::string>{"reward at 1", "close at 1"}));
}

TEST(StandInAdsTest, FailedLoadsReportUnavailableAndAHeadlessVideoClosesItself) {
    ads::StandInOptions failing;
    failing.fill = ads::VideoFill::LoadFails;
    MediationRig broken(failing);
    broken.waitForVideo();
    // A failed load still reports, with the value False, once the loading time is over.
    EXPECT_TRUE(broken.log.contains(
        "Mediation: I got RewardedVideoAvailabilityChangedEvent, value = False"));
    EXPECT_FALSE(broken.sdk->isRewardedVideoAvailable());

    ads::StandInOptions headless;
    headless.closeAfterEnd = 0.5f;
    MediationRig rig(headless);
    rig.waitForVideo();
    rig.requestVideo();
    // Nobody calls close here. The video closes itself 0.5 seconds after its end, so 0.7 leaves
    // 0.2 to spare, and the callbacks come as they do for a manual close.
    rig.seconds(headless.videoSeconds + 0.7f);
    EXPECT_EQ(rig.callbacks, (std::vector<std::string>{"reward at 1", "close at 1"}));
}

TEST(StandInAdsTest, VideoFillNamesReadBackAndOthersAreRefused) {
    for (const char* name : {"ready", "none", "load-fails", "show-fails"}) {
        const auto fill = ads::parseVideoFill(name);
        // Stops the test on an unknown name, since the next line dereferences the result.
        ASSERT_TRUE(fill) << name;
        EXPECT_EQ(ads::videoFillName(*fill), name);
    }
    // Names are matched with their case, so "Ready" is not "ready".
    EXPECT_FALSE(ads::parseVideoFill("Ready"));
    EXPECT_FALSE(ads::parseVideoFill(""));
}

TEST(MediationTest, AWrapperThatIsGoneHearsNoMoreEvents) {
    MediationRig rig;
    rig.waitForVideo();
    rig.device.destroy(rig.wrapper().gameObject());
    // One tick lets the destruction take effect. The count is taken after it, so lines written
    // while the wrapper goes away do not matter.
    rig.device.tick(kFrame);
    const std::size_t before = rig.log.written();
    // A video is ready, so it runs from show to close and fires its events. The wrapper's handlers
    // must be unsubscribed by then, or they would be called on a destroyed component.
    rig.sdk->showRewardedVideo();
    rig.seconds(rig.sdk->options().videoSeconds + 0.1f);
    rig.sdk->close();
    EXPECT_EQ(rig.log.written(), before);
}

}  // namespace
