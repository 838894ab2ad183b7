#pragma once

#include <array>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/template_ref.hpp"

namespace anim {
class Animator;
}
namespace nav {
class NavMeshAgent;
}
namespace render {
class Renderer;
}
namespace physics {
class Collider;
}
class PlayerManager;
struct Statics;

// A minion: a local object on every device, known across devices only by its id. It roams
// its route until the registry names a master, then follows its slot beside that master and
// fights the minions it meets for it. Every frame it brings itself into line with its
// registry entry; the decisions that change the registry (target choice, capture, the train)
// are taken where its master is owned and travel as RPCs on the master's view.
class MinionScript : public engine::Component {
  public:
    // Data (the template).
    engine::Ref<anim::Animator> animator;
    engine::Ref<nav::NavMeshAgent> navMeshAgent;
    engine::Ref<engine::GameObject> skin;       // the drawn body: its visibility and material
    engine::TemplateRef waypoint;               // the route marker
    engine::Ref<engine::GameObject> hitEffect;  // shown at a target this minion strikes
    glm::vec3 placementOffset{0.0f};            // beside the master, where a warp puts it
    int hp = 5;                                 // hit points while unowned

    // State.
    int placement = 0;  // slot in the master's minions and locations
    engine::Ref<PlayerManager> master;
    engine::Ref<engine::GameObject> targetEnemy;  // another minion
    int state = 0;                                // 0 follow, 1 attack, 2 roam
    int minionID = -1;
    std::pair<int, engine::Ref<engine::GameObject>> t{0, nullptr};  // the last master found
    std::array<glm::vec3, 4> roamTargets{};
    int currentDestination = 0;
    engine::Ref<engine::GameObject> waypointInstance;
    float targetTimer = 0.0f;
    float distanceToTarget = 0.0f;
    float distanceToMaster = 0.0f;

    static constexpr int kFollow = 0;
    static constexpr int kAttack = 1;
    static constexpr int kRoam = 2;

    // The minion whose trigger collider `collider` is, or whose object `object` is, or
    // nullptr; no search of components.
    static MinionScript* ofCollider(const engine::Component& collider);
    static MinionScript* ofObject(const engine::GameObject& object);

    // The blow of the attack animation, at the moment it lands.
    void hitMinionM();
    void hideHitEffect();

    // The "attack" flag as this minion last set it.
    bool attacking() const { return attacking_; }
    bool ownedHere() const;

    // engine::Component
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onTriggerEnter(engine::Component& other) override;
    void onTriggerExit(engine::Component& other) override;

  private:
    // Creation.
    void readRoute();
    glm::vec3 routePoint(int child) const;
    void placeMarker();

    // Registry reconciliation; false when the minion is gone.
    bool reconcile();
    void removeFromMaster();
    void changeSides(int viewId);
    void firstCapture(int viewId);
    PlayerManager* joinRegistered(int viewId);
    PlayerManager* registeredFighter(int viewId);
    void join(PlayerManager& newMaster);
    void countIn(PlayerManager& newMaster);
    void showCapture(PlayerManager& newMaster);
    void pulseForOwnHuman(const PlayerManager& newMaster);
    void scheduleReplacement();
    void vanish();

    // Following and fighting.
    void measure();
    glm::vec3 slotPoint() const;
    void stateStep();
    void moveToDefaultPlace();
    void attackToTarget();
    void faceTarget(const glm::vec3& target);
    void dropTargetQuietly();
    void advanceRoute();

    // The engine parts, each step quiet without them.
    bool agentOnMesh() const;
    void setAgentSpeed(float speed);
    void setStopped(bool stopped);
    void setDestination(const glm::vec3& point);
    void setSpeedParameter(float speed);
    void setAttack(bool attack);
    void setColliderEnabled(bool enabled);
    void switchAnimator();
    void wearMaterial(const std::string& material);

    Statics* statics_ = nullptr;
    physics::Collider* collider_ = nullptr;
    render::Renderer* skinRenderer_ = nullptr;
    engine::Ref<engine::GameObject> slotAnchor_;
    bool attacking_ = false;
    bool togglingCollider_ = false;
    float speedParameter_ = -1.0f;
};

// The minion's route marker: its name is the minion's id; it carries nothing of its own.
void registerMinion(engine::Registry& registry);
