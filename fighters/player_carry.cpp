// Carrying and throwing fighters: the grab, the pick-up and carry, the automatic throw, the
// flight along the guide ball, the landing and the escape.
//
// The carry runs on every device from the "carried" RPC and the two fighters' streamed state.
// Two things are settled here so that the devices agree:
// - The landing damage is requested by the thrown fighter's owning device only; the other
//   devices fly, land and stun their copy without asking for damage, so a throw costs its
//   damage once in the whole room.
// - An escape travels as the RPC "escaped" to every device, which frees the victim there
//   unless that device has already begun the throw; the carrier's device therefore never
//   throws a fighter that is already free.
#include "anim/animator.hpp"
#include "engine/device.hpp"
#include "engine/math.hpp"
#include "fighters/fight_rules.hpp"
#include "fighters/guide_script.hpp"
#include "fighters/player_manager.hpp"
#include "match/statics.hpp"
#include "netsync/network_view.hpp"
#include "physics/ragdoll.hpp"
#include "ui/slider.hpp"

namespace {

using physics::RagdollMode;

PlayerManager* fighterUnder(engine::Device& device, int viewId) {
    if (viewId == 0) return nullptr;
    const auto& listem = Statics::of(device).listem;
    const auto found = listem.find(viewId);
    engine::GameObject* object = found == listem.end() ? nullptr : found->second.get();
    return object ? object->getComponent<PlayerManager>() : nullptr;
}

void setTrigger(PlayerManager& fighter, const char* trigger) {
    if (auto* a = fighter.animator()) a->setTrigger(trigger);
}

void setSpeed(PlayerManager& fighter, float speed) {
    if (auto* a = fighter.animator()) a->setFloat("Speed", speed);
}

// The victim takes the hand pose in the hand's space. It follows the hand rather than being
// parented to it, so that a carrier's destruction (a bot knocked out, a member leaving the
// room) never takes the victim with it.
void placeInHand(engine::Transform& victim, const engine::Transform& hand) {
    victim.setPositionAndRotation(hand.transformPoint(fight::kHandPosePosition),
                                  hand.rotation() * engine::math::euler(fight::kHandPoseAngles));
}

}  // namespace

// ---- the grab

void PlayerManager::throwRoll(PlayerManager& other) {
    holdingPlayer = other.viewId();
    other.getCarried(viewId());
}

void PlayerManager::getCarried(int value) {
    if (auto* v = view()) v->rpc("carried", {value});
}

// The carrier's id comes from the network: one with no live fighter here, or this fighter's
// own, is refused. A fighter already carried or flying here is not picked up a second time
// (two grabs crossing on the network); a carrier of this device that lost the race lets go.
void PlayerManager::carried(int id) {
    PlayerManager* carrier = fighterUnder(device(), id);
    if (!carrier || carrier == this) {
        device().log().warn("carried refused on fighter {}: no other fighter {}", viewId(), id);
        return;
    }
    if (beingCarried || onAir) {
        device().log().warn("carried refused on fighter {}: already carried or flying", viewId());
        if (carrier->isMine() && carrier->holdingPlayer == viewId()) carrier->holdingPlayer = 0;
        return;
    }
    beingCarried = true;
    carriedBy = engine::Ref<PlayerManager>(carrier);
    enableAgent(false);
    ++carrier->tally.grabs;
    throwMe(*carrier);
}

void PlayerManager::throwMe(PlayerManager& thrower) {
    startRoutine(carryRoutine(engine::Ref<PlayerManager>(thrower)));
}

// ---- the carry routine (on the victim, every device)

engine::Routine PlayerManager::carryRoutine(engine::Ref<PlayerManager> carrierRef) {
    PlayerManager* carrier = carrierRef.get();
    if (!carrier) co_return;
    if (carrier->agentActiveAndEnabled()) carrier->stopAgent();
    setSpeed(*carrier, 0.0f);
    carrier->saved = false;
    saved = false;
    if (isMine() && !isBot) showEscapeSlider(true);
    setRagdollMode(RagdollMode::Kinematic);
    setCarriedMuscleCollidersEnabled(false);
    setTrigger(*carrier, "pickup");
    co_await engine::WaitForSeconds{fight::kPickUpDelay};

    carrier = carrierRef.get();
    if (!carrier) co_return;  // the vanished-carrier repair of the frame step frees this one
    // An escape during the pick-up leaves the fighter free: it is not lifted after all.
    if (!saved) hangInHand(*carrier);

    while ((carrier = carrierRef.get()) && carrier->holdingPlayer != 0 && !saved)
        co_await engine::NextFrame{};
    if (!carrier) co_return;
    startRoutine(agentHold(carrierRef));
    actionTimer = 0.0f;
    carrier->actionTimer = 0.0f;
    if (!saved) letGoOf(*carrier);
}

void PlayerManager::hangInHand(PlayerManager& carrier) {
    setTrigger(*this, "carried");
    carriedBy = engine::Ref<PlayerManager>(carrier);
    enableAgent(false);
    carrier.onTop = engine::Ref<engine::GameObject>(gameObject());
    carryingHand_ = carrier.rightHand;
    if (auto* hand = carryingHand_.get()) placeInHand(transform(), hand->transform());
    setRagdollMode(RagdollMode::Active);
    carrier.holdingPlayer = viewId();
    beingCarried = true;
}

// The carrier has let go without an escape: this is a throw.
void PlayerManager::letGoOf(PlayerManager& carrier) {
    lastThrower = engine::Ref<PlayerManager>(carrier);
    if (isMine()) showEscapeSlider(false);
    carrier.setRagdollMode(RagdollMode::Kinematic);
    setTrigger(carrier, "throw");
    carriedBy = nullptr;
    beingCarried = false;
}

// The carrier's agent stays stopped for a moment after a throw or an escape.
engine::Routine PlayerManager::agentHold(engine::Ref<PlayerManager> carrierRef) {
    const double started = device().time().time;
    for (;;) {
        PlayerManager* carrier = carrierRef.get();
        if (!carrier) co_return;
        if (device().time().time - started >= fight::kAgentHold) {
            if (carrier->agentOnNavMesh()) carrier->resumeAgent();
            co_return;
        }
        if (carrier->agentOnNavMesh()) carrier->stopAgent();
        co_await engine::NextFrame{};
    }
}

void PlayerManager::showEscapeSlider(bool shown) {
    engine::GameObject* slider = saveTap.get();
    engine::Transform* panel = slider ? slider->transform().parent() : nullptr;
    if (panel) panel->gameObject().setActive(shown);
    if (!shown || !slider) return;
    if (auto* control = slider->getComponent<ui::Slider>()) control->setValue(fight::kEscapeStart);
}

// ---- the automatic throw

// Scheduled once per carry, by the device that owns the carrier.
void PlayerManager::carryScheduling() {
    if (botThrowBool || holdingPlayer == 0) return;
    auto* a = animator();
    if (!a || a->currentStateName() != "Carry") return;
    botThrowBool = true;
    invoke("botThrowDelay", fight::kAutomaticThrowDelay);
}

void PlayerManager::botThrowDelay() {
    botThrowBool = false;
    holdingPlayer = 0;
}

// ---- the throw's release moment (the throw animation calls it on the carrier)

void PlayerManager::release() {
    if (saved) return;
    if (isMine()) showEscapeSlider(false);
    if (isBot && isMine()) setAgentDestination(transform().position());
    if (agentActiveAndEnabled()) {
        targetMovePos = transform().position() + 2.0f * transform().forward();
        targetMovePos.y = 0.0f;
        if (isBot) {
            resumeAgent();
            setAgentDestination(targetMovePos);
        }
    }
    engine::GameObject* victimObject = onTop.get();
    PlayerManager* victim = victimObject ? victimObject->getComponent<PlayerManager>() : nullptr;
    // A victim that escaped, or whose throw was already released, is not thrown again.
    if (victim && !victim->saved && !victim->onAir) {
        if (!guide.empty()) {
            guideBall = engine::Ref<engine::GameObject>(device().instantiate(
                guide.name, victim->transform().position(), victim->transform().rotation()));
            if (auto* ball = guideBall ? guideBall->getComponent<guideScript>() : nullptr)
                ball->launch(fight::kGuideForward * transform().forward() +
                             fight::kGuideUp * transform().up());
        }
        victim->onAir = true;
        victim->trw = engine::Ref<engine::GameObject>(gameObject());
        victim->carryingHand_ = nullptr;
        victim->beingCarried = false;
        victim->setCarriedMuscleCollidersEnabled(true);
        ++tally.throws;
    }
    holdingPlayer = 0;
    setRagdollMode(RagdollMode::Active);
    setSpeed(*this, 0.0f);
}

// ---- late steps: the carry pose, the flight and the landing

void PlayerManager::carryLateSteps() {
    if (engine::GameObject* hand = carryingHand_.get(); hand && !onAir && beingCarried)
        placeInHand(transform(), hand->transform());
    if (onAir) flightLateStep();
}

void PlayerManager::flightLateStep() {
    engine::GameObject* throwerObject = trw.get();
    PlayerManager* thrower = throwerObject ? throwerObject->getComponent<PlayerManager>() : nullptr;
    engine::GameObject* ball = thrower ? thrower->guideBall.get() : nullptr;
    // The fighter's own body stays kinematic in flight: its path is the ball's, and the
    // ragdoll's active muscles give the tumble. (A simulated root, which has no solid shape,
    // would only sink through the floor during the stun.)
    if (ball && ball->transform().position().y > fight::kLandingHeight) {
        transform().setPositionAndRotation(ball->transform().position(),
                                           ball->transform().rotation());
        return;
    }
    land();
}

void PlayerManager::land() {
    engine::GameObject* throwerObject = trw.get();
    PlayerManager* thrower = throwerObject ? throwerObject->getComponent<PlayerManager>() : nullptr;
    if (thrower && isMine()) {
        const bool wasStanding = Health > 0.0f;
        hitPlayer(fight::landingDamage(isBot), thrower->viewId());
        if (wasStanding && Health <= 0.0f) ++tally.landingKnockOuts;
    }
    onAir = false;
    spawnHitEffect(transform().position());
    if (auto* stun = stunEffect.get()) stun->setActive(true);
    invoke("getUp", fight::kStunTime);
}

void PlayerManager::getUp() {
    if (auto* stun = stunEffect.get()) stun->setActive(false);
    setSpeed(*this, 0.0f);
    enableAgent(true);
    setBodyKinematic(true);
    setTrigger(*this, "thrown");
}

// ---- the escape

void PlayerManager::escape() {
    if (auto* v = view()) v->rpc("escaped", {});
}

// Every device frees its copy, unless its carrier has already let go there (the throw began).
// The carrier is this device's own record of the carry: the streamed beingCarried may run
// ahead of this RPC.
void PlayerManager::escaped() {
    if (!carriedBy || onAir) {
        device().log().debug("escaped ignored on fighter {}: not carried here", viewId());
        return;
    }
    ++tally.escapes;
    releaseRPC();
}

void PlayerManager::releaseRPC() {
    if (onAir) return;
    PlayerManager* carrier = carriedBy.get();
    saved = true;
    if (carrier) carrier->holdingPlayer = 0;
    beingCarried = false;
    carryingHand_ = nullptr;
    holdingPlayer = 0;
    enableAgent(true);
    setTrigger(*this, "thrown");
    if (carrier) setTrigger(*carrier, "saved");
    setRagdollMode(RagdollMode::Active);
    if (carrier) carrier->setPatrolPos(true);
    carriedBy = nullptr;
    setCarriedMuscleCollidersEnabled(true);
}

void PlayerManager::init() {
    setRagdollMode(RagdollMode::Active);
}
