#include "ad_setup.hpp"

#include "ads/advertising_sdk.hpp"
#include "ads/mediation_settings.hpp"
#include "ads/stand_in_ads.hpp"
#include "engine/device.hpp"
#include "store/data_directory.hpp"

namespace {
constexpr float kSelfCloseSeconds = 0.5f;  // the close of a video nobody watches
}  // namespace

void configureAds(engine::Device& device, const Options& options, bool viewerCloses) {
    ads::installSettingsRecord(device, ads::recordFromEnvironment(store::processEnvironment()));
    auto* sdk = dynamic_cast<ads::StandInAds*>(ads::find(device));
    // Another network, or none, makes the cast null and is left alone.
    if (!sdk) return;
    // An unrecognised name falls back to Ready.
    sdk->options().fill = ads::parseVideoFill(options.adVideo).value_or(ads::VideoFill::Ready);
    if (!viewerCloses || options.autoplay) sdk->options().closeAfterEnd = kSelfCloseSeconds;
}
