/*
 * Adds the fight's component types to the registry, two directly and the others through their own
 * register functions.
 */
#include "fighters/fight_registration.hpp"

#include "anim/animator.hpp"
#include "arena/camera_shake.hpp"
#include "fighters/cam_coll.hpp"
#include "fighters/fighter_look.hpp"
#include "fighters/floating_joystick.hpp"
#include "fighters/guide_script.hpp"
#include "fighters/hand_script.hpp"
#include "fighters/ik_snap.hpp"
#include "fighters/player_manager.hpp"
#include "fighters/ragdoll_bug_fix_script.hpp"
#include "fighters/ui_controller.hpp"

void registerFightParts(engine::Registry& registry) {
    // The strings are the keys for the type and its three fields, separate from the C++ names:
    // renaming a member leaves its key as it was, and changing a key affects whatever looks it up.
    registry.add<handScript>("handScript")
        .field("player", &handScript::player)
        .field("animator", &handScript::animator)
        .field("rightHand", &handScript::rightHand);
    registry.add<guideScript>("guideScript");
    registerFloatingJoystick(registry);
    registerCameraShake(registry);
    registerCamColl(registry);
    registerIkSnap(registry);
    registerRagdollBugFix(registry);
    registerUIController(registry);
    registerFighterLook(registry);
}
