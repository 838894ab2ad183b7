/*
 * Checks application ids character by character and keeps one owned push client in each device's
 * state.
 */
#include "push/push_notifications.hpp"

#include <cctype>

#include "engine/device.hpp"

namespace push {

namespace {
struct ClientSlot {
    std::unique_ptr<PushNotifications> client;
};

constexpr std::size_t kIdLength = 36;

bool isGroupSeparator(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

// The cast matters because std::isxdigit is undefined for negative char values.
bool fitsAt(std::size_t i, char c) {
    return isGroupSeparator(i) ? c == '-' : std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

bool isApplicationId(std::string_view text) {
    if (text.size() != kIdLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!fitsAt(i, text[i])) return false;
    return true;
}

// Null covers both a device without a slot and a slot holding no client.
PushNotifications* find(engine::Device& device) {
    const ClientSlot* slot = device.findState<ClientSlot>();
    return slot != nullptr ? slot->client.get() : nullptr;
}

// Assigning destroys the previous client, so pointers obtained earlier from find() dangle.
void install(engine::Device& device, std::unique_ptr<PushNotifications> client) {
    device.state<ClientSlot>().client = std::move(client);
}

}  // namespace push
