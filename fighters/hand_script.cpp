#include "fighters/hand_script.hpp"

#include "anim/animator.hpp"
#include "arena/minion_rules.hpp"
#include "engine/device.hpp"
#include "fighters/body_parts.hpp"
#include "fighters/fight_rules.hpp"
#include "fighters/player_manager.hpp"
#include "physics_scene/collider.hpp"

// The fighter above the hand is looked up once and kept: a hand asks for it on every contact.
PlayerManager* handScript::fighter() const {
    if (PlayerManager* p = player.get()) return p;
    if (PlayerManager* p = fighterAbove_.get()) return p;
    PlayerManager* p = gameObject().getComponentInParent<PlayerManager>();
    fighterAbove_ = engine::Ref<PlayerManager>(p);
    return p;
}

anim::Animator* handScript::fighterAnimator() const {
    if (anim::Animator* a = animator.get()) return a;
    PlayerManager* p = fighter();
    return p ? p->animator() : nullptr;
}

void handScript::start() {
    if (PlayerManager* p = fighter()) gameObject().setLayer(p->gameObject().layer());
    // A fist strikes fighters only, so it is never tested against a minion.
    for (physics::Collider* c : gameObject().getComponents<physics::Collider>())
        c->setContactGroups(minion_rules::handContacts());
}

void handScript::update() {
    hitTimer += device().time().deltaTime;
    const PlayerManager* p = fighter();
    setColliderEnabled(p && p->holdingPlayer == 0 && !p->beingCarried);
}

void handScript::setColliderEnabled(bool enabled) {
    if (enabled == colliderOn_) return;
    colliderOn_ = enabled;
    body_parts::setCollidersEnabled(gameObject(), enabled);
}

// A fist strikes the other fighter it touches (its body or its touch volume). Fighters close
// enough to trade blows are already in touch when a blow comes, so a contact's stay counts
// like its beginning; the attack state and the cooldown keep it to one blow per swing.
void handScript::onTriggerEnter(engine::Component& other) {
    strike(other);
}

void handScript::onTriggerStay(engine::Component& other) {
    strike(other);
}

// The cheap tests come first: most contacts of a hand come while it cannot strike.
void handScript::strike(engine::Component& other) {
    if (!colliderOn_ || hitTimer <= fight::kHandCooldown) return;
    PlayerManager* p = fighter();
    anim::Animator* a = fighterAnimator();
    if (!p || !a) return;
    engine::GameObject& otherRoot = other.transform().root().gameObject();
    if (!otherRoot.compareTag("Player") || &otherRoot == &transform().root().gameObject()) return;
    if (!a->getBool("attack")) return;
    if (a->currentStateName() != (rightHand ? "Attack" : "Attack 0")) return;
    const fight::Combo combo = fight::afterStrike({p->comboRight, p->comboCount}, rightHand);
    p->comboRight = combo.right;
    p->comboCount = combo.count;
    hitTimer = 0.0f;
    p->hitMinion();
}
