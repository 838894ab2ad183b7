#include "arena/minion_script.hpp"

#include <string>
#include <unordered_map>

#include "anim/animator.hpp"
#include "arena/minion_rules.hpp"
#include "arena/minion_spawner.hpp"
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "match/minion_ids.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "physics_scene/collider.hpp"
#include "render/renderer.hpp"
#include "render/skeleton_renderer.hpp"

namespace {

constexpr const char* kSpawnerName = "MinionSpawner";
constexpr glm::vec3 kCaptureEffectAngles{90.0f, 0.0f, 0.0f};

// The minions of a device by their object: a contact names a collider, and this answers
// which minion it is without a search of components.
struct MinionDirectory {
    std::unordered_map<const engine::GameObject*, MinionScript*> byObject;
    MinionDirectory() { byObject.reserve(minion_ids::kMinionSlots); }
};

glm::vec3 flat(const glm::vec3& point) {
    return {point.x, 0.0f, point.z};
}

}  // namespace

MinionScript* MinionScript::ofCollider(const engine::Component& collider) {
    return ofObject(collider.gameObject());
}

MinionScript* MinionScript::ofObject(const engine::GameObject& object) {
    if (object.layer() != minion_rules::kMinionLayer) return nullptr;
    const auto& byObject = object.device().state<MinionDirectory>().byObject;
    const auto found = byObject.find(&object);
    return found == byObject.end() ? nullptr : found->second;
}

bool MinionScript::ownedHere() const {
    const PlayerManager* m = master.get();
    return m && m->isMine();
}

// ---- creation

void MinionScript::awake() {
    statics_ = &Statics::of(device());
    collider_ = getComponent<physics::Collider>();
    // Every contact a minion heeds is with a trigger (minions, its marker, the train, the
    // fighters' touch volumes); the ragdolls it crowds around need not be tested against it.
    if (collider_) collider_->setIgnoresSolids(true);
    if (engine::GameObject* body = skin.get())
        skinRenderer_ = body->getComponent<render::Renderer>();
    gameObject().setLayer(minion_rules::kMinionLayer);
    device().state<MinionDirectory>().byObject[&gameObject()] = this;
}

void MinionScript::start() {
    state = kRoam;
    if (collider_) collider_->setContactGroups(minion_rules::roamingContacts());
    readRoute();
    if (agentOnMesh()) setDestination(roamTargets[0]);
    placeMarker();
    setAgentSpeed(minion_rules::kRoamSpeed);
    if (auto* agent = navMeshAgent.get()) agent->setRadius(minion_rules::kRoamRadius);
    setSpeedParameter(1.0f);
}

void MinionScript::readRoute() {
    const auto children = minion_rules::routeChildren(minionID);
    for (std::size_t k = 0; k < roamTargets.size(); ++k) roamTargets[k] = routePoint(children[k]);
}

// A route point the container lacks keeps the minion where it stands.
glm::vec3 MinionScript::routePoint(int child) const {
    engine::GameObject* container = statics_->minionTransforms.get();
    if (!container) return transform().position();
    if (engine::Transform* point = container->transform().child(child)) return point->position();
    device().log().warn("Minion {}: no route point {}", minionID, child);
    return transform().position();
}

void MinionScript::placeMarker() {
    if (waypoint.empty()) return;
    engine::GameObject* marker = device().instantiate(waypoint.name, roamTargets[0]);
    if (!marker) return;
    marker->setName(std::to_string(minionID));
    marker->setLayer(minion_rules::kMarkerLayer);
    // Only its own minion heeds the marker, so no other is ever tested against it.
    if (auto* markerCollider = marker->getComponent<physics::Collider>())
        markerCollider->setOnlyPartner(collider_);
    waypointInstance = engine::Ref<engine::GameObject>(marker);
}

// ---- every frame

void MinionScript::update() {
    targetTimer += device().time().deltaTime;
    switchAnimator();
    if (!reconcile()) return;
    PlayerManager* m = master.get();
    if (!m) return;
    measure();
    if (minion_rules::outOfBounds(transform().position().y))
        if (auto* agent = navMeshAgent.get())
            agent->warp(m->transform().position() + placementOffset);
    stateStep();
}

// Off screen and not fighting, nobody sees the minion move: its animator rests.
void MinionScript::switchAnimator() {
    anim::Animator* a = animator.get();
    if (!a) return;
    const bool wanted = attacking_ || (skinRenderer_ && skinRenderer_->isVisible());
    if (a->enabled() != wanted) a->setEnabled(wanted);
}

// ---- the registry

namespace {

// The count follows the master's slots rather than being stepped up and down: the owner's
// streamed record also sets it on the other devices, and one that crosses a hand-over made
// here would otherwise be stepped again from a value that already holds it (a count of -1).
void recountMinions(PlayerManager& m) {
    int owned = 0;
    for (const auto& slot : m.minions)
        if (slot) ++owned;
    m.minionCount = owned;
}

}  // namespace

bool MinionScript::reconcile() {
    if (!Statics::isMinionId(minionID)) return true;
    const int v = statics_->minionMasters[static_cast<std::size_t>(minionID)];
    if (v == 0) return true;
    PlayerManager* m = master.get();
    if (v == -1) {
        if (m) ++m->minionTally.trainDeaths;
        removeFromMaster();
        vanish();
        return false;
    }
    if (m && m->viewId() == v) {
        if (m->locked.get() == this) m->locked = nullptr;
        return true;
    }
    if (m)
        changeSides(v);
    else
        firstCapture(v);
    return static_cast<bool>(master);
}

void MinionScript::removeFromMaster() {
    PlayerManager* m = master.get();
    if (!m) return;
    ++m->minionTally.lost;
    auto& slot = m->minions[static_cast<std::size_t>(placement)];
    if (slot.get() == this) slot = nullptr;
    master = nullptr;
    recountMinions(*m);
}

void MinionScript::changeSides(int viewId) {
    removeFromMaster();
    PlayerManager* newMaster = joinRegistered(viewId);
    if (!newMaster) return;
    showCapture(*newMaster);
    countIn(*newMaster);
    ++newMaster->minionTally.sideChangesWon;
    pulseForOwnHuman(*newMaster);
    if (statics_->best < newMaster->minionCount) {
        statics_->best = newMaster->minionCount;
        prefs(device()).setInt(settings_keys::kBest, statics_->best);
    }
    wearMaterial(newMaster->skinMaterial);
}

void MinionScript::firstCapture(int viewId) {
    PlayerManager* newMaster = joinRegistered(viewId);
    if (!newMaster) return;
    countIn(*newMaster);
    newMaster->Health += minion_rules::kCaptureBonus;
    newMaster->maxHealth += minion_rules::kCaptureBonus;
    ++newMaster->minionTally.captures;
    pulseForOwnHuman(*newMaster);
    if (auto* agent = navMeshAgent.get()) {
        agent->setRadius(minion_rules::kOwnedRadius);
        agent->setAvoidancePriority(minion_rules::kOwnedPriority);
        // An owned minion walks after its slot or a target near it: the light steering serves
        // it, and Detour's crowd takes it only while it is stuck.
        agent->setSteering(nav::Steering::follower);
    }
    wearMaterial(newMaster->skinMaterial);
    showCapture(*newMaster);
    scheduleReplacement();
}

// The fighter under `viewId` takes the minion; a registry value that names no live fighter
// (gone, or never there) takes nobody, and the minion goes.
PlayerManager* MinionScript::joinRegistered(int viewId) {
    if (PlayerManager* newMaster = registeredFighter(viewId))
        join(*newMaster);
    else
        vanish();
    return master.get();
}

void MinionScript::countIn(PlayerManager& newMaster) {
    recountMinions(newMaster);
    newMaster.minionTally.notePeak(newMaster.minionCount);
}

// The fighter registered under `viewId` while its object lives; kept in `t` when found.
PlayerManager* MinionScript::registeredFighter(int viewId) {
    const auto found = statics_->listem.find(viewId);
    if (found == statics_->listem.end()) return nullptr;
    engine::GameObject* object = found->second.get();
    PlayerManager* fighter = object ? object->getComponent<PlayerManager>() : nullptr;
    if (fighter) t = {viewId, found->second};
    return fighter;
}

// The first free slot of the master; bot masters stand their minions at the same anchors as
// humans do, found under their "Locations" child.
void MinionScript::join(PlayerManager& newMaster) {
    int free = -1;
    for (std::size_t k = 0; k < newMaster.minions.size() && free < 0; ++k)
        if (!newMaster.minions[k]) free = static_cast<int>(k);
    if (free < 0) {
        vanish();
        return;
    }
    master = engine::Ref<PlayerManager>(newMaster);
    if (collider_) collider_->setContactGroups(minion_rules::ownedContacts(newMaster.roomIndex));
    placement = free;
    newMaster.minions[static_cast<std::size_t>(free)] = engine::Ref<MinionScript>(this);
    targetEnemy = nullptr;
    hp = minion_rules::kOwnedHp;
    state = kFollow;
    setAttack(false);
    slotAnchor_ = nullptr;
    if (static_cast<std::size_t>(free) < newMaster.locations.size())
        slotAnchor_ = newMaster.locations[static_cast<std::size_t>(free)];
    else if (engine::Transform* anchors = newMaster.transform().find("Locations"))
        if (engine::Transform* anchor = anchors->child(free))
            slotAnchor_ = engine::Ref<engine::GameObject>(anchor->gameObject());
}

void MinionScript::showCapture(PlayerManager& newMaster) {
    if (newMaster.captureEffect.empty()) return;
    if (engine::GameObject* effect =
            device().instantiate(newMaster.captureEffect.name, transform().position())) {
        effect->transform().setEulerAngles(kCaptureEffectAngles);
        device().destroy(*effect, 1.0f);
    }
}

void MinionScript::pulseForOwnHuman(const PlayerManager& newMaster) {
    if (newMaster.isMine() && !newMaster.isBot)
        hapticPulse(device(), engine::HapticType::MediumImpact);
}

void MinionScript::scheduleReplacement() {
    engine::GameObject* object = device().find(kSpawnerName);
    auto* spawner = object ? object->getComponent<minionSpawner>() : nullptr;
    if (spawner && spawner->spawned <= minion_ids::kLastReplacement)
        spawner->respawn(minionID, minion_rules::kReplacementDelay);
}

void MinionScript::vanish() {
    master = nullptr;
    device().destroy(gameObject());
}

void MinionScript::onDestroy() {
    if (engine::GameObject* marker = waypointInstance.get()) device().destroy(*marker);
    device().state<MinionDirectory>().byObject.erase(&gameObject());
}

// ---- following and fighting

void MinionScript::measure() {
    const glm::vec3 here = transform().position();
    distanceToMaster = glm::distance(here, flat(slotPoint()));
    if (engine::GameObject* target = targetEnemy.get())
        distanceToTarget = glm::distance(here, target->transform().position());
}

glm::vec3 MinionScript::slotPoint() const {
    if (engine::GameObject* anchor = slotAnchor_.get()) return anchor->transform().position();
    return master->transform().position();
}

void MinionScript::stateStep() {
    if (state == kAttack && distanceToMaster > minion_rules::kLeash) {
        master->setMinionTarget(minionID, -1);
        state = kFollow;
        moveToDefaultPlace();
    } else if (state == kAttack) {
        setAgentSpeed(minion_rules::kAttackSpeed);
        attackToTarget();
    } else if (state == kFollow) {
        setAgentSpeed(minion_rules::kFollowSpeed);
        moveToDefaultPlace();
        if (attacking_) setAttack(false);
    }
}

void MinionScript::moveToDefaultPlace() {
    if (!agentOnMesh()) return;
    nav::NavMeshAgent& agent = *navMeshAgent;
    switch (minion_rules::followMove(distanceToMaster)) {
        case minion_rules::FollowMove::Stop:
            if (!agent.isStopped()) {
                setStopped(true);
                setSpeedParameter(0.0f);
            }
            break;
        case minion_rules::FollowMove::Walk:
            setDestination(flat(slotPoint()));
            if (agent.isStopped()) {
                setSpeedParameter(1.0f);
                setStopped(false);
            }
            break;
        case minion_rules::FollowMove::Hold:
            break;
    }
}

void MinionScript::attackToTarget() {
    if (!agentOnMesh()) return;
    engine::GameObject* target = targetEnemy.get();
    if (!target) {
        setColliderEnabled(false);
        setStopped(false);
        state = kFollow;
        setAttack(false);
        setColliderEnabled(true);
        return;
    }
    const glm::vec3 there = target->transform().position();
    switch (minion_rules::attackMove(distanceToTarget)) {
        case minion_rules::AttackMove::StrikeStanding:
            setSpeedParameter(0.0f);
            setAttack(true);
            faceTarget(there);
            setStopped(true);
            break;
        case minion_rules::AttackMove::StrikeMoving:
            setSpeedParameter(1.0f);
            setAttack(true);
            faceTarget(there);
            break;
        case minion_rules::AttackMove::Approach:
            setStopped(false);
            setDestination(there);
            setSpeedParameter(1.0f);
            setAttack(false);
            break;
    }
}

void MinionScript::faceTarget(const glm::vec3& target) {
    const glm::vec3 here = transform().position();
    if (glm::distance(flat(here), flat(target)) > 0.0f)
        transform().lookAt({target.x, here.y, target.z});
}

// Switching the collider off and on again lets the contacts still under way begin anew, so
// the minion picks its next target from them.
void MinionScript::dropTargetQuietly() {
    setColliderEnabled(false);
    targetEnemy = nullptr;
    setAttack(false);
    state = kFollow;
    setColliderEnabled(true);
}

void MinionScript::hitMinionM() {
    engine::GameObject* target = targetEnemy.get();
    MinionScript* victim = target ? ofObject(*target) : nullptr;
    if (!victim) return;
    if (victim->master.get() == master.get()) {
        dropTargetQuietly();
        return;
    }
    if (engine::GameObject* effect = hitEffect.get()) {
        effect->transform().setPosition(target->transform().position() +
                                        glm::vec3(0.0f, minion_rules::kHitEffectRise, 0.0f));
        effect->setActive(true);
        invoke("hideHitEffect", minion_rules::kHitEffectShownFor);
    }
    if (anim::Animator* a = victim->animator.get()) a->setTrigger("hit");
    if (!ownedHere()) return;
    victim->hp -= minion_rules::kBlowDamage;
    if (victim->hp > 0) return;
    setColliderEnabled(false);
    master->captureM(*victim, false);
    master->setMinionTarget(minionID, -1);
    targetEnemy = nullptr;
    setAttack(false);
    setColliderEnabled(true);
}

void MinionScript::hideHitEffect() {
    if (engine::GameObject* effect = hitEffect.get()) effect->setActive(false);
}

// ---- contacts

void MinionScript::onTriggerEnter(engine::Component& other) {
    engine::GameObject& object = other.gameObject();
    if (&object == waypointInstance.get()) {
        if (!master) advanceRoute();
        return;
    }
    PlayerManager* m = master.get();
    if (MinionScript* minion = ofCollider(other)) {
        if (targetEnemy || !m || !m->isMine() || minion->master.get() == m) return;
        if (minion_rules::targetChangeAllowed(m->isBot, targetTimer))
            m->setMinionTarget(minionID, minion->minionID);
        return;
    }
    // Tags differ in length from "Train" but for the train itself, so this is no text search.
    if (m && m->isMine() && object.compareTag("Train")) m->captureM(*this, true);
}

// The drop carries no ownership condition: every copy may send it, and it is idempotent.
void MinionScript::onTriggerExit(engine::Component& other) {
    if (togglingCollider_) return;
    MinionScript* minion = ofCollider(other);
    if (!minion || !targetEnemy || targetEnemy.get() != &minion->gameObject()) return;
    PlayerManager* m = master.get();
    if (m && minion_rules::targetChangeAllowed(m->isBot, targetTimer))
        m->setMinionTarget(minionID, -1);
}

void MinionScript::advanceRoute() {
    currentDestination = (currentDestination + 1) % static_cast<int>(roamTargets.size());
    const glm::vec3 next = roamTargets[static_cast<std::size_t>(currentDestination)];
    if (engine::GameObject* marker = waypointInstance.get()) marker->transform().setPosition(next);
    if (agentOnMesh()) setDestination(next);
}

// ---- engine parts

bool MinionScript::agentOnMesh() const {
    const nav::NavMeshAgent* agent = navMeshAgent.get();
    return agent && agent->isActiveAndEnabled() && agent->isOnNavMesh();
}

void MinionScript::setAgentSpeed(float speed) {
    nav::NavMeshAgent* agent = navMeshAgent.get();
    if (agent && agent->speed() != speed) agent->setSpeed(speed);
}

void MinionScript::setStopped(bool stopped) {
    nav::NavMeshAgent* agent = navMeshAgent.get();
    if (agent && agent->isStopped() != stopped) agent->setStopped(stopped);
}

void MinionScript::setDestination(const glm::vec3& point) {
    nav::NavMeshAgent* agent = navMeshAgent.get();
    if (!agent) return;
    if (agent->hasPath() &&
        glm::distance(flat(agent->destination()), flat(point)) < minion_rules::kRetargetDistance)
        return;
    agent->setDestination(point);
}

void MinionScript::setSpeedParameter(float speed) {
    if (speed == speedParameter_) return;
    speedParameter_ = speed;
    if (anim::Animator* a = animator.get()) a->setFloat("Speed", speed);
}

// A write to the animator settles its pose first: a minion striking frame after frame would
// pose itself every frame, seen or not, for a flag that does not change.
void MinionScript::setAttack(bool attack) {
    attacking_ = attack;
    anim::Animator* a = animator.get();
    if (a && a->getBool("attack") != attack) a->setBool("attack", attack);
}

// The exits a switched-off collider sends are the minion's own doing, not contacts ending.
void MinionScript::setColliderEnabled(bool enabled) {
    if (!collider_) return;
    togglingCollider_ = !enabled;
    collider_->setEnabled(enabled);
    if (enabled) togglingCollider_ = false;
}

void MinionScript::wearMaterial(const std::string& material) {
    engine::GameObject* body = skin.get();
    auto* figure = body ? body->getComponent<render::SkeletonRenderer>() : nullptr;
    if (!figure) return;
    figure->material = material;
    figure->shirtMaterial = material;
    figure->trousersMaterial = material;
}

void registerMinion(engine::Registry& registry) {
    registry.add<MinionScript>("MinionScript")
        .field("animator", &MinionScript::animator)
        .field("navMeshAgent", &MinionScript::navMeshAgent)
        .field("skin", &MinionScript::skin)
        .field("waypoint", &MinionScript::waypoint)
        .field("hitEffect", &MinionScript::hitEffect)
        .field("placementOffset", &MinionScript::placementOffset)
        .field("hp", &MinionScript::hp)
        .method("hitMinionM", &MinionScript::hitMinionM)
        .method("hideHitEffect", &MinionScript::hideHitEffect);
}
