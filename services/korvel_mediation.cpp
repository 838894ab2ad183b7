/*
 * Connects the game to the advertising SDK for rewarded videos. At start the wrapper subscribes
 * its handlers to the SDK's events and then initialises it. ShowRewarded stores two callbacks,
 * stops game time and asks for the video; the SDK's later events start time again and run the
 * callbacks. The list of unsubscribers and the remembered SDK pointer belong together: both are
 * filled by subscribe and emptied by OnDestroyed.
 */
#include "services/korvel_mediation.hpp"

#include <utility>

#include "ads/advertising_sdk.hpp"
#include "ads/mediation_settings.hpp"
#include "analytics/analytics_sdk.hpp"
#include "engine/device.hpp"
#include "services/mediation_log.hpp"
#include "services/singleton_fields.hpp"

namespace Korvel::Mediation {

namespace {
constexpr int kNeverSleep = -1;

// Subscribes `handler` to `event` and returns what undoes it.
template <class Event, class Handler>
std::function<void()> subscribed(Event& event, Handler handler) {
    const int id = event.subscribe(std::move(handler));
    // Holds the event by reference, so it may run only while the event's owner exists; OnDestroyed
    // checks that first.
    return [&event, id] { event.unsubscribe(id); };
}
}  // namespace

void logAdapterDiagnostics(engine::Device& device) {
    const ads::SettingsRecord* record = ads::loadSettingsRecord(device);
    ads::AdvertisingSdk* sdk = ads::find(device);
    // Needs all three: a record, its debug flag and an SDK. Otherwise nothing is logged.
    if (!record || !record->adapterDebug || !sdk) return;
    device.log().info("Mediation: advertiser id = {}", sdk->advertiserId());
    device.log().info("Mediation: plugin version = {}", sdk->pluginVersion());
}

// ---- start-up

void KorvelMediation::start() {
    // Leaving before subscribe keeps a duplicate from handling each SDK event a second time, and
    // its OnDestroyed then has nothing to undo.
    if (ins(device()) != this) return;  // a second copy, on its way out
    // Set ahead of the SDK lookup, so it applies on a device without an SDK too.
    device().facts().sleepTimeout = kNeverSleep;
    ads::AdvertisingSdk* ads = sdk();
    if (!ads) {
        device().log().warn("{}", mediation_log::kNoSdk);
        return;
    }
    ads->setClientSideCallbacks(true);
    logAdapterDiagnostics(device());
    // Handlers are attached before initialisation, so an event raised while the SDK starts up
    // already finds them.
    subscribe(*ads);
    Initilize(device());
}

void KorvelMediation::Initilize(engine::Device& device) {
    const ads::SettingsRecord* record = ads::loadSettingsRecord(device);
    ads::AdvertisingSdk* ads = ads::find(device);
    if (!record || !ads) return;
    ads->setUserId(ads::deviceUniqueIdentifier(device));
    ads->init(record->androidAppKey);
}

void KorvelMediation::subscribe(ads::AdvertisingSdk& ads) {
    // Kept for comparison in OnDestroyed, to tell this SDK from a later replacement.
    subscribedTo_ = &ads;
    ads::AdEvents& e = ads.events;
    auto& u = unsubscribers_;
    u.push_back(subscribed(e.rewardedVideoAvailabilityChanged,
                           [this](bool a) { RewardedVideoAvailabilityChangedEvent(a); }));
    u.push_back(subscribed(e.rewardedVideoAdOpened, [this] { RewardedVideoAdOpenedEvent(); }));
    u.push_back(subscribed(e.rewardedVideoAdStarted, [this] { RewardedVideoAdStartedEvent(); }));
    u.push_back(subscribed(e.rewardedVideoAdEnded, [this] { RewardedVideoAdEndedEvent(); }));
    u.push_back(subscribed(e.rewardedVideoAdRewarded, [this](const ads::RewardPlacement& s) {
        RewardedVideoAdRewardedEvent(s);
    }));
    u.push_back(subscribed(e.rewardedVideoAdClosed, [this] { RewardedVideoAdClosedEvent(); }));
    u.push_back(subscribed(e.rewardedVideoAdShowFailed, [this](const ads::AdError& err) {
        RewardedVideoAdShowFailedEvent(err);
    }));
    u.push_back(subscribed(e.rewardedVideoAdClicked, [this](const ads::RewardPlacement& s) {
        RewardedVideoAdClickedEvent(s);
    }));
    u.push_back(
        subscribed(e.segmentReceived, [this](std::string_view m) { SegmentReceivedEvent(m); }));
    u.push_back(subscribed(e.impressionDataReady,
                           [this](const ads::ImpressionData* d) { ImpressionDataReadyEvent(d); }));
}

// The SDK outlives the services object: its events must not reach a wrapper that is gone.
// An SDK replaced meanwhile is gone with its subscriptions.
void KorvelMediation::OnDestroyed() {
    // The stored pointer is only compared, not followed, because the SDK behind it may no longer
    // exist. The undo functions refer to that SDK's events, so they run only if the device still
    // has the same one.
    if (subscribedTo_ != nullptr && ads::find(device()) == subscribedTo_)
        for (const auto& undo : unsubscribers_) undo();
    unsubscribers_.clear();
    subscribedTo_ = nullptr;
}

ads::AdvertisingSdk* KorvelMediation::sdk() {
    return ads::find(device());
}

// ---- requests

void KorvelMediation::ShowRewarded(Callback action, Callback closeAction,
                                   std::string_view placement) {
    // Both callbacks are in place before the SDK is asked to show anything, so an event raised
    // inside showRewardedVideo finds those of this request.
    rewardedAction = std::move(action);
    rewardedCloseAction = std::move(closeAction);
    device().log().info("{}", mediation_log::kShowClicked);
    ads::AdvertisingSdk* ads = sdk();
    if (!ads || !ads->isRewardedVideoAvailable()) {
        device().log().info("{}", mediation_log::kNoVideo);
        return;
    }
    // Time stops only once a video is known to be available; the early return above therefore
    // leaves the game running.
    device().time().timeScale = 0.0f;
    // Must be set before showRewardedVideo: if the SDK reports a failure from within that call,
    // the failure handler resumes the game only when it sees this flag.
    pausedForVideo_ = true;
    ads->showRewardedVideo();
    // Reached only after a video was requested, so a request turned away for lack of one records
    // no event.
    SendAnalytics(kRewardedType, placement);
}

void KorvelMediation::SendAnalytics(std::string_view adType, std::string_view adPlacement) {
    if (analytics::AnalyticsSdk* analytics = analytics::find(device()))
        analytics->logEvent(kAdUserEvent, {{"ad_type", std::string(adType)},
                                           {"ad_placement", std::string(adPlacement)}});
}

std::string KorvelMediation::GetAdvertiserID() {
    ads::AdvertisingSdk* ads = sdk();
    // Without an SDK the caller gets an empty string, not an error.
    return ads ? ads->advertiserId() : std::string();
}

void KorvelMediation::onApplicationPause(bool isPaused) {
    device().log().info("Mediation: OnApplicationPause = {}", trueOrFalse(isPaused));
    // The pause is logged above even when there is no SDK to pass it to.
    if (ads::AdvertisingSdk* ads = sdk()) ads->onApplicationPause(isPaused);
}

// ---- the SDK's events

void KorvelMediation::RewardedVideoAvailabilityChangedEvent(bool available) {
    device().log().info("Mediation: I got RewardedVideoAvailabilityChangedEvent, value = {}",
                        trueOrFalse(available));
}

void KorvelMediation::RewardedVideoAdOpenedEvent() {
    device().log().info("Mediation: I got RewardedVideoAdOpenedEvent");
}

void KorvelMediation::RewardedVideoAdStartedEvent() {
    device().log().info("Mediation: I got RewardedVideoAdStartedEvent");
}

void KorvelMediation::RewardedVideoAdEndedEvent() {
    device().log().info("Mediation: I got RewardedVideoAdEndedEvent");
}

void KorvelMediation::RewardedVideoAdRewardedEvent(const ads::RewardPlacement& ssp) {
    device().log().info("Mediation: I got RewardedVideoAdRewardedEvent, amount = {} name = {}",
                        ssp.rewardAmount, ssp.rewardName);
    // Time is restored before the callback runs. In the other order, a callback that calls
    // ShowRewarded again would have its new pause undone at once.
    resumeGame();
    call(rewardedAction);
}

void KorvelMediation::RewardedVideoAdClosedEvent() {
    device().log().info("Mediation: I got RewardedVideoAdClosedEvent");
    // Same order as for the reward. A video may bring both events; resuming twice sets the same
    // values again.
    resumeGame();
    call(rewardedCloseAction);
}

// A video that fails to show never sends its reward or close: the game this request stood
// still for goes on again.
void KorvelMediation::RewardedVideoAdShowFailedEvent(const ads::AdError& error) {
    device().log().info(
        "Mediation: I got RewardedVideoAdShowFailedEvent, code :  {}, description : {}", error.code,
        error.description);
    // The flag limits this to a pause made by ShowRewarded. A failure arriving with no such pause
    // leaves the time scale as other code set it.
    if (pausedForVideo_) resumeGame();
}

void KorvelMediation::RewardedVideoAdClickedEvent(const ads::RewardPlacement& ssp) {
    device().log().info("Mediation: I got RewardedVideoAdClickedEvent, name = {}", ssp.rewardName);
}

void KorvelMediation::SegmentReceivedEvent(std::string_view msg) {
    device().log().info("Mediation: I got SegmentReceivedEvent, {}", msg);
}

void KorvelMediation::ImpressionDataReadyEvent(const ads::ImpressionData* impressionData) {
    // The SDK hands over a pointer, which may be null; then no line is written.
    if (impressionData)
        device().log().info("Mediation: ImpressionSuccessEvent impressionData = {}",
                            impressionData->text);
}

// Time goes on at scale 1 whatever it was before the video, and the flag is cleared with it so
// that a later failure event does not touch the scale.
void KorvelMediation::resumeGame() {
    device().time().timeScale = 1.0f;
    pausedForVideo_ = false;
}

// A copy runs: the callback may make a new request, which replaces the stored ones.
void KorvelMediation::call(const Callback& callback) {
    // An empty callback tests false and is skipped; calling it would throw std::bad_function_call.
    if (Callback copy = callback) copy();
}

void registerKorvelMediation(engine::Registry& registry) {
    addSingleton<KorvelMediation>(registry, "KorvelMediation");
}

}  // namespace Korvel::Mediation
