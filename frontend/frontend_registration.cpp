/*
 * Gathers the registrations of the front end's separate modules into one call, so its caller
 * depends on none of their headers.
 */
#include "frontend/frontend_registration.hpp"

#include "frontend/database_manager.hpp"
#include "frontend/friends_panel.hpp"
#include "frontend/iphone_fix.hpp"
#include "frontend/item_change.hpp"
#include "frontend/menu_ui.hpp"

void registerFrontEnd(engine::Registry& registry) {
    registerDatabaseManager(registry);
    registerFriendsPanel(registry);
    registerIphoneFix(registry);
    registerMenuUI(registry);
    registerOutfits(registry);
}
