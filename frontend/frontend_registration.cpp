#include "frontend/frontend_registration.hpp"

#include "frontend/database_manager.hpp"
#include "frontend/iphone_fix.hpp"
#include "frontend/item_change.hpp"
#include "frontend/menu_ui.hpp"
#include "game_services/sign_in.hpp"

void registerFrontEnd(engine::Registry& registry) {
    registerDatabaseManager(registry);
    registerIphoneFix(registry);
    registerMenuUI(registry);
    registerOutfits(registry);
}

void installFrontEnd(engine::Device& device, std::string accountName) {
    game_services::installSignIn(device, std::make_unique<game_services::LocalSignIn>(
                                             std::move(accountName), device.logger()));
}
