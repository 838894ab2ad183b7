#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ads/sdk_event.hpp"

namespace engine {
class Device;
}

namespace ads {

// What a rewarded video pays, as the SDK describes its placement.
struct RewardPlacement {
    std::string rewardName;
    int rewardAmount = 0;
};

// Why a video could not be shown.
struct AdError {
    int code = 0;
    std::string description;
};

// What the SDK reports about one shown ad (network, revenue...), in its text form.
struct ImpressionData {
    std::string text;
};

// The events of an advertising-mediation SDK. They come on the device's main thread.
struct AdEvents {
    SdkEvent<bool> rewardedVideoAvailabilityChanged;
    SdkEvent<> rewardedVideoAdOpened;
    SdkEvent<> rewardedVideoAdStarted;
    SdkEvent<> rewardedVideoAdEnded;
    SdkEvent<const RewardPlacement&> rewardedVideoAdRewarded;
    SdkEvent<> rewardedVideoAdClosed;
    SdkEvent<const AdError&> rewardedVideoAdShowFailed;
    SdkEvent<const RewardPlacement&> rewardedVideoAdClicked;
    SdkEvent<std::string_view> segmentReceived;
    SdkEvent<const ImpressionData*> impressionDataReady;  // nullptr: no record came
};

// An advertising-mediation SDK serving rewarded videos. All calls on the device's main
// thread; results come later, through the events.
class AdvertisingSdk {
  public:
    virtual ~AdvertisingSdk() = default;

    virtual void setClientSideCallbacks(bool on) = 0;
    virtual void setUserId(std::string_view userId) = 0;
    // The application key identifies the game to the ad networks: configuration, never logged.
    virtual void init(std::string_view appKey) = 0;
    virtual bool isRewardedVideoAvailable() const = 0;
    virtual void showRewardedVideo() = 0;
    virtual std::string advertiserId() const = 0;
    virtual std::string pluginVersion() const = 0;
    virtual void onApplicationPause(bool paused) = 0;

    AdEvents events;
};

// The device's SDK, once installed; nullptr before.
AdvertisingSdk* find(engine::Device& device);
// Installs `sdk` as the device's advertising SDK, replacing any earlier one.
void install(engine::Device& device, std::unique_ptr<AdvertisingSdk> sdk);
// Makes `sdk`, owned elsewhere and outliving its use on the device, the device's SDK.
void use(engine::Device& device, AdvertisingSdk& sdk);

}  // namespace ads
