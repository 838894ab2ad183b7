/*
 * Keeps one client per device in the device's own state, so a pointer from find dangles once
 * install replaces that client.
 */
#include "analytics/analytics_sdk.hpp"

#include "engine/device.hpp"

namespace analytics {

namespace {
struct ClientSlot {
    std::unique_ptr<AnalyticsSdk> client;
};
}  // namespace

AnalyticsSdk* find(engine::Device& device) {
    const ClientSlot* slot = device.findState<ClientSlot>();
    return slot != nullptr ? slot->client.get() : nullptr;
}

void install(engine::Device& device, std::unique_ptr<AnalyticsSdk> client) {
    device.state<ClientSlot>().client = std::move(client);
}

}  // namespace analytics
