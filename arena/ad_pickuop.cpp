/*
 * Turns the local player's stay on the pickup into a rewarded video and then into free minions.
 * Trigger contacts start one of two routines, grow or shrink, after stopping the other; a grow
 * that runs to its end calls requestVideo, whose callback comes back through Reward. Once
 * rewarded_ is set, no contact starts a routine and no further callback pays. The bar normally
 * lives on the canvas, outside the pickup's own hierarchy, so lateUpdate moves it and onDestroy
 * removes it.
 */
#include "arena/ad_pickuop.hpp"

#include "arena/minion_script.hpp"
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "match/statics.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "netsync/network_view.hpp"
#include "render/camera.hpp"
#include "services/korvel_mediation.hpp"
#include "ui/image.hpp"
#include "ui/rect_transform.hpp"

namespace {
constexpr float kRestScale = 1.0f;
}  // namespace

// ---- the bar on the match canvas

void AdPickuop::awake() {
    engine::GameObject* canvas = device().find("Canvas");
    if (engine::GameObject* b = bar.get(); b && canvas) {
        b->transform().setParent(&canvas->transform(), false);
        b->transform().setAsFirstSibling();  // under the panels and the joystick
    }
}

void AdPickuop::lateUpdate() {
    engine::GameObject* b = bar.get();
    render::Camera* camera = render::Camera::main(device());
    auto* rect = b ? b->getComponent<ui::RectTransform>() : nullptr;
    if (!rect || !camera) return;
    const glm::vec3 screen = camera->worldToScreenPoint(transform().position() + barOffset);
    rect->setPosition({screen.x, screen.y});
}

// A bar moved to the canvas would outlive the pickup, so it is destroyed here. One still under the
// pickup, as when no canvas was found, is left to go with its parent.
void AdPickuop::onDestroy() {
    if (engine::GameObject* b = bar.get(); b && b->transform().parent() != &transform())
        device().destroy(*b);
}

float AdPickuop::fillAmount() const {
    const ui::Image* fill = fillBar.get();
    return fill ? fill->fillAmount() : 0.0f;
}

void AdPickuop::setFill(float amount) {
    if (ui::Image* fill = fillBar.get()) fill->setFillAmount(amount);
}

void AdPickuop::setScale(float scale) {
    transform().setLocalScale(glm::vec3(scale));
}

// ---- contacts: the local player's fighter only

PlayerManager* AdPickuop::localPlayerOf(engine::Component& other) const {
    engine::GameObject& object = other.gameObject();
    if (!object.compareTag("Player")) return nullptr;
    PlayerManager* me = PlayerManager::instance(device());
    // The contact must be the fighter's own object; a tagged child object does not count.
    if (!me || &me->gameObject() != &object || me->isBot || !me->isMine()) return nullptr;
    return me;
}

void AdPickuop::onTriggerEnter(engine::Component& other) {
    PlayerManager* me = localPlayerOf(other);
    if (!me || rewarded_) return;
    stopAllRoutines();
    startRoutine(grow());
    me->dragging = false;
    me->onReward = true;
}

void AdPickuop::onTriggerExit(engine::Component& other) {
    PlayerManager* me = localPlayerOf(other);
    if (!me) return;
    me->onReward = false;
    // The flag above is cleared even after the reward; only the shrinking is skipped.
    if (rewarded_) return;
    stopAllRoutines();
    startRoutine(shrink());
}

engine::Routine AdPickuop::grow() {
    while (transform().localScale().x < kGrownScale) {
        transform().setLocalScale(transform().localScale() + glm::vec3(kScaleStep));
        if (transform().localScale().x >= kGrownScale) setScale(kGrownScale);
        co_await engine::WaitForSeconds{kStepSeconds};
    }
    while (fillAmount() < 1.0f) {
        setFill(fillAmount() + kFillStep);
        co_await engine::WaitForSeconds{kStepSeconds};
    }
    requestVideo();
}

engine::Routine AdPickuop::shrink() {
    setFill(0.0f);
    while (transform().localScale().x > kRestScale) {
        transform().setLocalScale(transform().localScale() - glm::vec3(kScaleStep));
        co_await engine::WaitForSeconds{kStepSeconds};
    }
    // Repeated subtraction may end just under 1.0; this sets the rest scale exactly.
    setScale(kRestScale);
}

// ---- the video and the reward

// The wrapper keeps its callbacks after use and may call them again; the pickup it calls
// back may be gone by then.
void AdPickuop::requestVideo() {
    auto* mediation = Korvel::Mediation::KorvelMediation::ins(device());
    if (!mediation) {
        // The bar stays full; walking off and back on asks again.
        device().log().warn("AdPickuop: no KorvelMediation on this device; no video to ask for");
        return;
    }
    const engine::Ref<AdPickuop> self(*this);
    mediation->ShowRewarded(
        [self] {
            if (AdPickuop* pickup = self.get()) pickup->Reward();
        },
        [] {}, kPlacement);
}

void AdPickuop::Reward() {
    if (rewarded_) return;  // a repeated reward event pays nothing more
    rewarded_ = true;
    // Ends a shrink that may still be running if the player walked off before the callback.
    stopAllRoutines();
    gameObject().setActive(false);
    if (engine::GameObject* b = bar.get()) b->setActive(false);
    if (PlayerManager* me = PlayerManager::instance(device())) handMinionsTo(*me);
    device().log().info("REWARD");
}

// The first free minions by id, sent to the player through its view; each appears at the
// player's side at once on this device and joins it like any first capture.
void AdPickuop::handMinionsTo(PlayerManager& player) {
    Statics& statics = Statics::of(device());
    netsync::NetworkView* view = player.view();
    int handed = 0;
    for (std::size_t id = 0; id < statics.minions.size() && handed < kRewardMinions && view; ++id) {
        MinionScript* minion = statics.minions[id].get();
        // Master 0 marks a free minion; those already captured are passed over and do not count
        // toward the ten.
        if (!minion || statics.minionMasters[id] != 0) continue;
        view->rpc("captureMinion", {minion->minionID, player.viewId()});
        placeBeside(*minion, player);
        ++handed;
    }
}

// On the ground under the player's slot point for the minion's current slot.
void AdPickuop::placeBeside(MinionScript& minion, const PlayerManager& player) {
    // A negative placement turns into a huge index here and fails the bounds check, so the minion
    // stays where it is.
    const auto slot = static_cast<std::size_t>(minion.placement);
    engine::GameObject* at =
        slot < player.locations.size() ? player.locations[slot].get() : nullptr;
    if (!at) return;
    const glm::vec3 p = at->transform().position();
    const glm::vec3 ground(p.x, 0.0f, p.z);
    nav::NavMeshAgent* agent = minion.navMeshAgent.get();
    if (!agent || !agent->warp(ground)) minion.transform().setPosition(ground);
}

void registerAdPickuop(engine::Registry& registry) {
    registry.add<AdPickuop>("AdPickuop")
        .field("fillBar", &AdPickuop::fillBar)
        .field("bar", &AdPickuop::bar)
        .field("barOffset", &AdPickuop::barOffset);
}
