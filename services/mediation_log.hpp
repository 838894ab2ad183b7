#pragma once

#include <string_view>

namespace engine {
class Device;
}

namespace Korvel::Mediation {

// The fixed texts of the ad wrapper's log lines.
namespace mediation_log {
inline constexpr std::string_view kShowClicked = "Mediation: ShowRewardedVideoButtonClicked";
inline constexpr std::string_view kNoVideo = "Mediation: no rewarded video is available";
inline constexpr std::string_view kNoSdk = "Mediation: no advertising SDK on this device";
}  // namespace mediation_log

inline std::string_view trueOrFalse(bool value) {
    return value ? "True" : "False";
}

// With the adapters' debug flag of the settings record set: the advertising identifier and
// the SDK's plug-in version, one line each.
void logAdapterDiagnostics(engine::Device& device);

}  // namespace Korvel::Mediation
