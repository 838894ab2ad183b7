#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "arena/singleton.hpp"
#include "engine/registry.hpp"

namespace ads {
class AdvertisingSdk;
struct AdError;
struct ImpressionData;
struct RewardPlacement;
}  // namespace ads

namespace Korvel::Mediation {

// The game's door to the advertising SDK: rewarded videos on request, with the game standing
// still (time scale 0) while one plays; the reward and the closing handed back through the
// requester's two callbacks; one "ad_user" analytics event per video shown; pause and resume
// passed on; a log line for every SDK event. One per device (the services object).
class KorvelMediation : public Singleton<KorvelMediation> {
  public:
    using Callback = std::function<void()>;

    static constexpr std::string_view kAdUserEvent = "ad_user";
    static constexpr std::string_view kRewardedType = "Rewarded";

    // The latest request's callbacks, replaced by each ShowRewarded and never cleared.
    Callback rewardedAction;
    Callback rewardedCloseAction;

    // The SDK's initialisation with the device's identity and the settings record's key;
    // skipped silently when the build has no record.
    static void Initilize(engine::Device& device);

    void ShowRewarded(Callback action, Callback closeAction, std::string_view placement);
    void SendAnalytics(std::string_view adType, std::string_view adPlacement);
    std::string GetAdvertiserID();

    // The SDK's events.
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const ads::RewardPlacement& ssp);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdShowFailedEvent(const ads::AdError& error);
    void RewardedVideoAdClickedEvent(const ads::RewardPlacement& ssp);
    void SegmentReceivedEvent(std::string_view msg);
    void ImpressionDataReadyEvent(const ads::ImpressionData* impressionData);

    // engine::Component
    void start() override;
    void onApplicationPause(bool isPaused) override;
    void OnDestroyed() override;

  private:
    ads::AdvertisingSdk* sdk();
    void subscribe(ads::AdvertisingSdk& sdk);
    void resumeGame();
    static void call(const Callback& callback);

    std::vector<std::function<void()>> unsubscribers_;
    ads::AdvertisingSdk* subscribedTo_ = nullptr;
    bool pausedForVideo_ = false;
};

void registerKorvelMediation(engine::Registry& registry);

}  // namespace Korvel::Mediation
