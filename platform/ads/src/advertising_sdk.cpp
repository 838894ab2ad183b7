/*
 * Keeps the device's one current SDK in device state: install takes ownership, use only borrows,
 * and find returns whichever was set last.
 */
#include "ads/advertising_sdk.hpp"

#include "engine/device.hpp"

namespace ads {

namespace {
struct SdkSlot {
    std::unique_ptr<AdvertisingSdk> owned;
    AdvertisingSdk* current = nullptr;
};
}  // namespace

AdvertisingSdk* find(engine::Device& device) {
    const SdkSlot* slot = device.findState<SdkSlot>();
    return slot != nullptr ? slot->current : nullptr;
}

void install(engine::Device& device, std::unique_ptr<AdvertisingSdk> sdk) {
    SdkSlot& slot = device.state<SdkSlot>();
    // The raw pointer is taken before the move empties sdk.
    slot.current = sdk.get();
    slot.owned = std::move(sdk);
}

void use(engine::Device& device, AdvertisingSdk& sdk) {
    SdkSlot& slot = device.state<SdkSlot>();
    slot.owned.reset();
    slot.current = &sdk;
}

}  // namespace ads
