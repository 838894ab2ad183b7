/*
 * Hands one registry to the register functions of nine arena modules, so that a caller needs a
 * single call. A new arena component joins by adding its header and its call here.
 */
#include "arena/arena_registration.hpp"

#include "arena/ad_pickuop.hpp"
#include "arena/character_beat.hpp"
#include "arena/gift_box_script.hpp"
#include "arena/gift_manager.hpp"
#include "arena/present_fx_player.hpp"
#include "arena/self_removal.hpp"
#include "arena/spinners.hpp"
#include "arena/surface_props.hpp"
#include "arena/train_script.hpp"

void registerArenaObjects(engine::Registry& registry) {
    registerGiftBox(registry);
    registerGiftManager(registry);
    registerPresentFXPlayer(registry);
    registerTrain(registry);
    registerSpinners(registry);
    registerSurfaceProps(registry);
    registerCharacterBeat(registry);
    registerSelfRemoval(registry);
    registerAdPickuop(registry);
}
