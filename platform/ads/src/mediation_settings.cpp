/*
 * Holds two records in device state: the SDK settings, installed from outside, and the device's
 * identifier, worked out on first request and kept. The identifier hashes a prefix, the machine id
 * and the device name, so it stays the same between runs while these do.
 */
#include "ads/mediation_settings.hpp"

#include <cstdint>
#include <fstream>

#include <fmt/format.h>

#include "engine/device.hpp"

namespace ads {

namespace {
struct RecordSlot {
    std::optional<SettingsRecord> record;
};
struct IdentitySlot {
    std::string identifier;
};

constexpr const char* kMachineIdFile = "/etc/machine-id";

// FNV-1a in 64 bits, wrapping on overflow. The cast keeps bytes above 127 from being sign-extended
// into the high bits.
std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Without the file the result is empty, and the device name alone tells identifiers apart.
std::string machineIdentity() {
    std::ifstream in(kMachineIdFile);
    std::string id;
    std::getline(in, id);
    return id;
}
}  // namespace

SettingsRecord recordFromEnvironment(const Environment& environment) {
    SettingsRecord record;
    record.androidAppKey = environment(kAppKeyVariable).value_or("");
    record.adapterDebug = environment(kAdapterDebugVariable).value_or("") == "1";
    return record;
}

const SettingsRecord* loadSettingsRecord(engine::Device& device) {
    const RecordSlot* slot = device.findState<RecordSlot>();
    return slot != nullptr && slot->record ? &*slot->record : nullptr;
}

void installSettingsRecord(engine::Device& device, std::optional<SettingsRecord> record) {
    device.state<RecordSlot>().record = std::move(record);
}

// An application-specific digest, so the machine's own identity is never handed out.
std::string deviceUniqueIdentifier(engine::Device& device) {
    IdentitySlot& slot = device.state<IdentitySlot>();
    // An empty override counts as unset and is computed again.
    if (slot.identifier.empty())
        slot.identifier =
            fmt::format("{:016x}", fnv1a("brawl-ads/" + machineIdentity() + "/" + device.name()));
    return slot.identifier;
}

void setDeviceUniqueIdentifier(engine::Device& device, std::string identifier) {
    device.state<IdentitySlot>().identifier = std::move(identifier);
}

}  // namespace ads
