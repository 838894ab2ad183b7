/*
 * On a height match, awake replaces the whole local position, so x and z become zero too.
 */
#include "frontend/iphone_fix.hpp"

#include "engine/device.hpp"

void iphoneFix::awake() {
    if (device().facts().screenHeight == kTallScreenHeight)
        transform().setLocalPosition({0.0f, kTallScreenOffset, 0.0f});
}

void registerIphoneFix(engine::Registry& registry) {
    registry.add<iphoneFix>("iphoneFix");
}
