#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Device;
}

namespace ads {

// The SDK's settings record, shipped with the build: the application key and whether the
// adapters write diagnostics. The key is configuration: it comes from the environment
// (kAppKeyVariable) and never from the code, and nothing writes it to the log.
struct SettingsRecord {
    std::string androidAppKey;
    bool adapterDebug = false;
};

inline constexpr std::string_view kAppKeyVariable = "BRAWL_ADS_APP_KEY";
inline constexpr std::string_view kAdapterDebugVariable = "BRAWL_ADS_ADAPTER_DEBUG";

// Looks up one environment variable; nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The record as the environment gives it: the key (empty when unset) and the debug flag
// ("1" sets it).
SettingsRecord recordFromEnvironment(const Environment& environment);

// The device's settings record; nullptr while none was installed (a build without one).
const SettingsRecord* loadSettingsRecord(engine::Device& device);
void installSettingsRecord(engine::Device& device, std::optional<SettingsRecord> record);

// The device's unique identifier as the SDK is told it: a digest of the machine's identity
// and the device's name, so that neither leaves the machine and devices side by side differ.
// Set it to override (tests).
std::string deviceUniqueIdentifier(engine::Device& device);
void setDeviceUniqueIdentifier(engine::Device& device, std::string identifier);

}  // namespace ads
