/*
 * Switches on the SDK's client-side callbacks when a scene starts and relays pause changes. It
 * neither initialises the SDK nor subscribes to its events, and without an SDK only the pause log
 * line remains.
 */
#include "services/my_app_start.hpp"

#include "ads/advertising_sdk.hpp"
#include "engine/device.hpp"
#include "services/mediation_log.hpp"

void MyAppStart::start() {
    ads::AdvertisingSdk* sdk = ads::find(device());
    if (!sdk) return;
    sdk->setClientSideCallbacks(true);
    Korvel::Mediation::logAdapterDiagnostics(device());
}

void MyAppStart::onApplicationPause(bool isPaused) {
    device().log().info("MyAppStart: OnApplicationPause = {}",
                        Korvel::Mediation::trueOrFalse(isPaused));
    if (ads::AdvertisingSdk* sdk = ads::find(device())) sdk->onApplicationPause(isPaused);
}

void registerMyAppStart(engine::Registry& registry) {
    registry.add<MyAppStart>("MyAppStart");
}
