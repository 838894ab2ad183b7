#include "ads/stand_in_ads.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "engine/device.hpp"
#include "video_overlay.hpp"

namespace ads {

namespace {
constexpr std::array<std::pair<VideoFill, std::string_view>, 4> kFillNames{{
    {VideoFill::Ready, "ready"},
    {VideoFill::None, "none"},
    {VideoFill::LoadFails, "load-fails"},
    {VideoFill::ShowFails, "show-fails"},
}};

// A resettable advertising identifier, new for each run of the SDK, in the usual form. It
// draws from a generator of its own: the device's shared one drives the match.
std::string freshAdvertiserId() {
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> digit(0, 15);
    auto part = [&](int digits) {
        std::string out;
        for (int i = 0; i < digits; ++i) out += "0123456789abcdef"[digit(random)];
        return out;
    };
    return fmt::format("{}-{}-{}-{}-{}", part(8), part(4), part(4), part(4), part(12));
}
}  // namespace

std::optional<VideoFill> parseVideoFill(std::string_view text) {
    for (const auto& [fill, name] : kFillNames)
        if (name == text) return fill;
    return std::nullopt;
}

std::string_view videoFillName(VideoFill fill) {
    for (const auto& [f, name] : kFillNames)
        if (f == fill) return name;
    return "ready";
}

StandInAds::StandInAds(engine::Device& device, StandInOptions options)
    : device_(device), options_(std::move(options)), advertiserId_(freshAdvertiserId()) {}

StandInAds::~StandInAds() = default;

void StandInAds::init(std::string_view appKey) {
    // A later init replaces the key but neither reports the segment again nor restarts the load.
    appKey_ = appKey;
    if (inited_) return;
    inited_ = true;
    events.segmentReceived.fire(kSegment);
    startLoading(options_.loadSeconds);
}

// The fill is read at each start: with None the phase becomes NoFill, where the timer runs out
// without effect.
void StandInAds::startLoading(float after) {
    phase_ = options_.fill == VideoFill::None ? Phase::NoFill : Phase::Loading;
    timer_ = after;
}

void StandInAds::finishLoading() {
    if (options_.fill == VideoFill::LoadFails) {
        startLoading(options_.retrySeconds);
        events.rewardedVideoAvailabilityChanged.fire(false);
        return;
    }
    phase_ = Phase::Ready;
    events.rewardedVideoAvailabilityChanged.fire(true);
}

void StandInAds::showRewardedVideo() {
    if (phase_ != Phase::Ready) {
        events.rewardedVideoAdShowFailed.fire(AdError{kNoVideoCode, std::string(kNoVideoText)});
        return;
    }
    // The phase stays Ready, so the video still counts as available and the next show can try
    // again.
    if (options_.fill == VideoFill::ShowFails) {
        events.rewardedVideoAdShowFailed.fire(
            AdError{kForcedFailureCode, std::string(kForcedFailureText)});
        return;
    }
    play();
}

void StandInAds::play() {
    phase_ = Phase::Playing;
    timer_ = options_.videoSeconds;
    if (options_.overlay)
        overlay_ = std::make_unique<VideoOverlay>(
            device_, [this] { click(); }, [this] { close(); });
    events.rewardedVideoAvailabilityChanged.fire(false);
    events.rewardedVideoAdOpened.fire();
    const ImpressionData impression{fmt::format("network=stand-in placement=rewarded reward={} {}",
                                                options_.reward.rewardAmount,
                                                options_.reward.rewardName)};
    // The record is a local, so its pointer is good only while the event runs; a handler copies
    // what it keeps.
    events.impressionDataReady.fire(&impression);
    events.rewardedVideoAdStarted.fire();
}

void StandInAds::end() {
    phase_ = Phase::Ended;
    timer_ = options_.closeAfterEnd.value_or(0.0f);
    events.rewardedVideoAdEnded.fire();
}

void StandInAds::click() {
    if (phase_ == Phase::Playing) events.rewardedVideoAdClicked.fire(options_.reward);
}

void StandInAds::close() {
    if (phase_ != Phase::Ended) return;
    overlay_.reset();
    // Leaving Ended before the events makes a second close do nothing, so one video pays one
    // reward.
    startLoading(options_.loadSeconds);
    events.rewardedVideoAdRewarded.fire(options_.reward);
    events.rewardedVideoAdClosed.fire();
}

void StandInAds::onApplicationPause(bool paused) {
    paused_ = paused;
    ++pauseReports_;
}

float StandInAds::secondsLeft() const {
    return phase_ == Phase::Playing ? std::max(timer_, 0.0f) : 0.0f;
}

void StandInAds::beforeUpdate() {
    if (!paused_) advance(device_.time().unscaledDeltaTime);
    // With 5 s of video and 2 s left the progress is 1 - 2/5 = 0.6; the 0.001 floor avoids
    // dividing by a zero length. While paused the overlay is still refreshed, with the same
    // numbers.
    if (overlay_)
        overlay_->update(1.0f - secondsLeft() / std::max(options_.videoSeconds, 0.001f),
                         secondsLeft(), phase_ == Phase::Ended);
}

// A call handles at most one expiry and drops the excess: a 10 s frame ends a 5 s video but does
// not also close it.
void StandInAds::advance(float seconds) {
    timer_ -= seconds;
    if (timer_ > 0.0f) return;
    switch (phase_) {
        case Phase::Loading:
            finishLoading();
            break;
        case Phase::Playing:
            end();
            break;
        case Phase::Ended:
            if (options_.closeAfterEnd) close();
            break;
        default:
            break;
    }
}

StandInAds& installStandInAds(engine::Device& device, StandInOptions options) {
    StandInAds& sdk = device.addSystem<StandInAds>(device, std::move(options));
    use(device, sdk);
    return sdk;
}

}  // namespace ads
