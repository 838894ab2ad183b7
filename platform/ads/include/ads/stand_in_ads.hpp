#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ads/advertising_sdk.hpp"
#include "engine/system.hpp"

namespace engine {
class Device;
}

namespace ads {

class VideoOverlay;

// What the stand-in network has to show: a video ready after each load (the default), none
// at all, loads that fail, or videos that load but fail when shown.
enum class VideoFill { Ready, None, LoadFails, ShowFails };

// "ready", "none", "load-fails", "show-fails"; nullopt for anything else.
std::optional<VideoFill> parseVideoFill(std::string_view text);
std::string_view videoFillName(VideoFill fill);

struct StandInOptions {
    VideoFill fill = VideoFill::Ready;
    float loadSeconds = 1.0f;    // from initialisation, and from each close, to the next video
    float videoSeconds = 5.0f;   // the video's length
    float retrySeconds = 30.0f;  // between failed loads
    // Empty: the viewer closes the video (its close control appears at the end); otherwise
    // it closes itself this long after its end (headless runs, the autoplay pilot).
    std::optional<float> closeAfterEnd;
    bool overlay = true;  // show the video on a canvas of the device
    RewardPlacement reward{"Minions", 10};
};

// The game's own ad network: a rewarded "video" is a timed full-screen canvas (the desktop
// client draws it) that can be closed only once it has played to its end. Time runs on the
// device's unscaled clock, as the game stands still while a video plays, and stops while the
// application is paused. Nothing loads before initialisation.
//
// Events, in their order: segment received (at initialisation); availability true (a video
// loaded) or false (a load failed); then for a show: availability false, opened, impression
// data, started, clicked (each click on the video), ended, rewarded, closed; a show without a
// video, or one the network fails, reports show failed instead.
class StandInAds final : public AdvertisingSdk, public engine::System {
  public:
    static constexpr int kNoVideoCode = 509;
    static constexpr int kForcedFailureCode = 520;
    static constexpr std::string_view kNoVideoText = "Show Fail - No ads to show";
    static constexpr std::string_view kForcedFailureText = "Show Fail - forced by the options";
    static constexpr std::string_view kSegment = "all-players";
    static constexpr std::string_view kVersion = "stand-in 1.0";

    enum class Phase { Uninitialised, Loading, NoFill, Ready, Playing, Ended };

    StandInAds(engine::Device& device, StandInOptions options);
    ~StandInAds() override;

    // AdvertisingSdk
    void setClientSideCallbacks(bool on) override { clientSideCallbacks_ = on; }
    void setUserId(std::string_view userId) override { userId_ = userId; }
    void init(std::string_view appKey) override;
    bool isRewardedVideoAvailable() const override { return phase_ == Phase::Ready; }
    void showRewardedVideo() override;
    std::string advertiserId() const override { return advertiserId_; }
    std::string pluginVersion() const override { return std::string(kVersion); }
    void onApplicationPause(bool paused) override;

    // engine::System: the clock of loads and videos.
    void beforeUpdate() override;

    // The viewer's controls (the overlay's; tests press them directly).
    void click();
    // Closes a video that has played to its end; nothing before.
    void close();

    Phase phase() const { return phase_; }
    // Seconds of the playing video still to come (0 once it ended).
    float secondsLeft() const;
    bool clientSideCallbacks() const { return clientSideCallbacks_; }
    const std::string& userId() const { return userId_; }
    bool initialisedWithKey(std::string_view appKey) const { return inited_ && appKey_ == appKey; }
    bool paused() const { return paused_; }
    int pauseReports() const { return pauseReports_; }
    // Options may change between videos (the program sets them after the device's set-up).
    StandInOptions& options() { return options_; }

  private:
    void advance(float seconds);
    void startLoading(float after);
    void finishLoading();
    void play();
    void end();

    engine::Device& device_;
    StandInOptions options_;
    Phase phase_ = Phase::Uninitialised;
    float timer_ = 0.0f;  // to the next load, the video's end or its automatic close
    bool clientSideCallbacks_ = false;
    bool inited_ = false;
    std::string userId_;
    std::string appKey_;
    std::string advertiserId_;
    bool paused_ = false;
    int pauseReports_ = 0;
    std::unique_ptr<VideoOverlay> overlay_;
};

// Adds the stand-in to the device as its advertising SDK and an engine layer.
StandInAds& installStandInAds(engine::Device& device, StandInOptions options);

}  // namespace ads
