/*
 * Plays the opening of a gift box as a set of delayed calls and applies the bomb's damage.
 * pickedUp schedules the steps by name, timed from the opening; explode schedules one more, to
 * hide the explosion, and then blast looks for fighters. The colliders are off from the opening
 * until comeBack, which keeps the box from being touched in between. The heal is only shown here:
 * this code does not change the opener's health.
 */
#include "arena/gift_box_script.hpp"

#include <glm/glm.hpp>

#include "anim/animator.hpp"
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/physics_system.hpp"

namespace {
// An unset part is passed over, so a box without, say, a heal effect still runs its timeline.
void setShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->setActive(shown);
}
}  // namespace

void GiftBoxScript::pickedUp(int rnd) {
    using namespace gift_timeline;
    ++openings;
    if (engine::GameObject* model = gift.get())
        if (auto* a = model->getComponent<anim::Animator>()) a->setTrigger("open");
    setColliderEnabled(false);
    invoke("hideGift", kModelHidden);
    if (rnd == kHeal) {
        invoke("showHeal", kEffectShown);
        invoke("hideHeal", kHealHidden);
    } else if (rnd == kBomb) {
        // The bomb shows at 0.9, gives way to the explosion at 3.5, and that ends at 5.5, well
        // before the box returns at 20.
        invoke("showBomb", kEffectShown);
        invoke("explode", kBlast);
    }
    invoke("comeBack", kBack);
}

void GiftBoxScript::hideGift() {
    setShown(gift, false);
}
void GiftBoxScript::showHeal() {
    setShown(heal, true);
}
void GiftBoxScript::hideHeal() {
    setShown(heal, false);
}
void GiftBoxScript::showBomb() {
    setShown(bomb, true);
}

void GiftBoxScript::explode() {
    setShown(bomb, false);
    setShown(explosion, true);
    invoke("hideExplosion", gift_timeline::kExplosionShown);
    blast();
}

void GiftBoxScript::hideExplosion() {
    setShown(explosion, false);
}

void GiftBoxScript::comeBack() {
    setColliderEnabled(true);
    setShown(gift, true);
}

void GiftBoxScript::setColliderEnabled(bool enabled) {
    for (physics::Collider* collider : gameObject().getComponents<physics::Collider>())
        collider->setEnabled(enabled);
}

// A ball swept straight up without end: the lower half-ball around the box and the upright
// cylinder above it. It finds the fighters' solid bodies (tagged "Player", on the fighter or
// a part of it). Each device hurts only its own fighters, so every fighter is hurt once per
// body collider in the blast across the room.
void GiftBoxScript::blast() {
    auto* physics = device().findSystem<physics::PhysicsSystem>();
    if (!physics) return;
    const auto hits = physics->sphereCastAll(transform().position(), gift_timeline::kBlastRadius,
                                             glm::vec3(0.0f, 1.0f, 0.0f));
    for (const physics::RaycastHit& hit : hits) {
        engine::GameObject* object = hit.gameObject;
        if (!object || !object->compareTag("Player") || hit.collider->isTrigger()) continue;
        PlayerManager* fighter = object->getComponentInParent<PlayerManager>();
        if (!fighter || !fighter->isMine()) continue;
        // Two body colliders of one fighter give two hits; if the first takes Health from 1 to 0,
        // the second finds the fighter already down and the knock-out is counted once.
        const bool wasStanding = fighter->Health > 0.0f;
        fighter->hitPlayer(gift_timeline::kBlastDamage, 0);
        if (wasStanding && fighter->Health <= 0.0f) ++fighter->tally.giftKnockOuts;
    }
}

// invoke is given these method names as text, so a renamed step must change in both places.
void registerGiftBox(engine::Registry& registry) {
    registry.add<GiftBoxScript>("GiftBoxScript")
        .field("gift", &GiftBoxScript::gift)
        .field("bomb", &GiftBoxScript::bomb)
        .field("explosion", &GiftBoxScript::explosion)
        .field("heal", &GiftBoxScript::heal)
        .method("hideGift", &GiftBoxScript::hideGift)
        .method("showHeal", &GiftBoxScript::showHeal)
        .method("hideHeal", &GiftBoxScript::hideHeal)
        .method("showBomb", &GiftBoxScript::showBomb)
        .method("explode", &GiftBoxScript::explode)
        .method("hideExplosion", &GiftBoxScript::hideExplosion)
        .method("comeBack", &GiftBoxScript::comeBack);
}
