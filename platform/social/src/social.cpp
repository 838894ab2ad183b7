/*
 * Keeps one SocialSdk per device in the device's state, starting with the immediate one until
 * install replaces it.
 */
#include "social/social.hpp"

#include "engine/device.hpp"

namespace social {

namespace {
struct SdkSlot {
    std::unique_ptr<SocialSdk> sdk = std::make_unique<ImmediateSocialSdk>();
};
}  // namespace

void ImmediateSocialSdk::initialise(Completion done) {
    // Set first, so that the callback already sees initialised() as true.
    initialised_ = true;
    if (done) done();
}

SocialSdk& sdk(engine::Device& device) {
    return *device.state<SdkSlot>().sdk;
}

void install(engine::Device& device, std::unique_ptr<SocialSdk> sdk) {
    if (sdk) device.state<SdkSlot>().sdk = std::move(sdk);
}

}  // namespace social
