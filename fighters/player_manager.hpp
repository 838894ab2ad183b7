#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"
#include "engine/template_ref.hpp"
#include "fighters/crossing_guard.hpp"
#include "fighters/fight_tally.hpp"
#include "match/minion_ids.hpp"
#include "netsync/observed.hpp"
#include "physics/ragdoll.hpp"

namespace anim {
class Animator;
}
namespace netsync {
class NetworkView;
}

class MinionScript;
class GameManager;
class PlayerUI;

// The fighter: one component serves humans and bots alike (isBot chooses the steps). Every
// device holds a copy of every fighter; the owning copy streams the record below and every
// event that must reach all copies travels as an RPC on the fighter's view. Its operations are
// declared by concern below, each group under the file that defines it; the data come first.
class PlayerManager : public engine::Component, public netsync::Observed {
  public:
    // Identity and match membership.
    std::string Nickname;
    bool isBot = false;
    int roomIndex = 0;
    bool isReady = false;
    bool isReadySent = false;
    int selectedModelPrefab = 0;
    bool modelSpawned = false;

    // Health.
    float Health = 10.0f;
    float maxHealth = 10.0f;

    // Minions owned, and the size tier they give (0..12).
    int minionCount = 0;
    int size = 0;
    std::array<engine::Ref<MinionScript>, minion_ids::kMinionSlots> minions{};
    std::vector<engine::Ref<engine::GameObject>> locations;

    // Targets (set by trigger contacts on the owning copy).
    engine::Ref<PlayerManager> lockedPlayer;
    engine::Ref<MinionScript> locked;
    float targetPlayerDistance = 0.0f;
    float targetMinionDistance = 0.0f;

    // Carry and throw.
    int holdingPlayer = 0;
    bool beingCarried = false;
    engine::Ref<PlayerManager> carriedBy;
    engine::Ref<engine::GameObject> onTop;
    bool onAir = false;
    engine::Ref<engine::GameObject> trw;
    engine::Ref<PlayerManager> lastThrower;
    bool saved = false;
    engine::Ref<engine::GameObject> guideBall;

    // Timers, counters and flags.
    float actionTimer = 0.0f;
    float attackTimer = 0.0f;
    float gameTimer = 120.0f;
    float timeTick = 0.0f;
    bool botThrowBool = false;
    int comboCount = 0;
    bool comboRight = false;
    int killCount = 0;
    int kills = 0;

    // Movement and input.
    float moveSpeed = 3.0f;
    glm::vec3 targetMovePos{0.0f};
    glm::vec3 _input{0.0f};
    bool dragging = false;
    bool onReward = false;
    glm::vec3 patrolPos{0.0f};

    // Camera.
    glm::vec3 camOffset{0.0f, 9.0f, -7.0f};  // data
    glm::vec3 camPos{0.0f};

    // Parts of the fighter (data).
    engine::Ref<engine::GameObject> skin;       // the body mesh; its material is the colour
    std::string skinMaterial;                   // the body material (the fighter's colour)
    engine::Ref<engine::GameObject> ragdoll;    // the ragdoll controller's object
    engine::Ref<engine::GameObject> rightHand;  // carry point
    engine::Ref<engine::GameObject> headPos;    // hit-effect point
    engine::Ref<engine::GameObject> spineBone;  // the body that takes the hit impulse
    engine::Ref<engine::GameObject> stunEffect;
    engine::Ref<engine::GameObject> shadow;
    engine::TemplateRef hitEffect;
    engine::TemplateRef guide;
    engine::TemplateRef killPop;
    engine::TemplateRef playerUiPrefab;       // Classic and Last man standing HUD
    engine::TemplateRef playerUiPrefabArena;  // Arena HUD
    engine::TemplateRef captureEffect;        // set at start-up from the match manager
    engine::Ref<engine::GameObject> ui;       // the HUD instance
    engine::Ref<engine::GameObject> saveTap;  // the escape slider

    // --- life cycle, identity and the streamed record (player_manager.cpp) ---

    // Per device: the fighter whose player start-up ran last (normally the local player's).
    static PlayerManager* instance(engine::Device& device);
    static void setInstance(engine::Device& device, PlayerManager* fighter);

    // The creation hook's colouring: material slots 0 to 2 of the body.
    void setSkinMaterial(const std::string& material);

    // The view id of this fighter's network view (0 when it has none).
    int viewId() const;
    bool isMine() const;
    netsync::NetworkView* view() const;
    anim::Animator* animator() const;

    // The end step of the match on this device.
    void endGame();

    // engine::Component
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // netsync::Observed: the streamed record.
    void onSerialize(net::StreamWriter& out) override;
    void onDeserialize(net::StreamReader& in) override;
    void onOwnershipChanged(bool nowMine) override;

    FightTally tally;
    // Last text of the match clock (for summaries and tests).
    std::string clockText;
    bool startedUp() const { return startedUp_; }

    // --- minions (player_minions.cpp) ---

    void captureM(MinionScript& minion, bool isDead);
    void setMinionTarget(int minionID, int targetMinionID);
    void captureAll();
    // RPC handlers (every device, on the copy addressed).
    void setMinionTargetRPC(int minionID, int targetMinionID);
    void captureMinion(int minionId, int id);
    // Bound by name: the blow of the attack animation on the locked minion.
    void hitMinionM();
    MinionTally minionTally;

    // --- gifts (player_manager.cpp) ---

    // RPC handler (every device, on the copy addressed).
    void openGift(int giftIndex, int rnd);
    // Bound by name: the gift's pops.
    void textHeal();
    void textBomb();

    // --- lock-on and hits (player_hits.cpp) ---

    void hitPlayer(int damage, int playerID);
    // A hand strike on lockedPlayer: a grab by chance, else a punch (called by the hands).
    void hitMinion();
    void textPop(std::string text);
    // RPC handler (every device, on the copy addressed).
    void hitPlayerRPC(int damage, int playerID);
    // Bound by name: the pop's delayed end.
    void disablePop();
    // Trigger contacts of the fighter's volume (the owning copy acts on them).
    void onTriggerEnter(engine::Component& other) override;
    void onTriggerStay(engine::Component& other) override;
    void onTriggerExit(engine::Component& other) override;
    // Stays matter to a started human fighter of this device only: the others leave the physics
    // to skip them (in a busy match most contacts are stays of fighters' volumes with minions).
    void refreshStayHearing(bool mine);
    // The last text pop shown over this fighter.
    std::string lastPop;

    // --- carry and throw (player_carry.cpp) ---

    // Sends "carried" on this (the victim's) view with the carrier's view id.
    void getCarried(int value);
    // Starts this fighter's carry by `thrower` on this device only.
    void throwMe(PlayerManager& thrower);
    // The escape of a carried fighter, sent to every device ("escaped").
    void escape();
    // Frees this fighter from its carrier on this device (the escape's local step).
    void releaseRPC();
    // RPC handlers (every device, on the copy addressed).
    void carried(int id);
    void escaped();
    // Bound by name: animation events and delayed calls.
    void release();
    void init();
    void botThrowDelay();
    void getUp();
    // The carrier's hand this fighter hangs in, or nullptr.
    engine::GameObject* carryingHand() const { return carryingHand_.get(); }

    // --- control (player_control.cpp) ---

    // Bound by name: the delayed call that opens the first-match tutorial.
    void tutorialDelay();

    // --- bots (player_bot.cpp) ---

    // Optionally picks a new patrol point and walks there.
    void setPatrolPos(bool newPos);
    // RPC handler (every device, on the copy addressed).
    void killBot();
    // Bound by name: the delayed call that lets a caught bot go.
    void botReleaseDelay();

    // --- body and agent (player_body.cpp) ---
    // The fighter's body and agent as the fight drives them. The fighter keeps the state
    // itself and the engine parts, where the device has them, follow it.
    bool agentActiveAndEnabled() const;
    bool agentOnNavMesh() const;
    bool agentStopped() const { return body_.agentStopped; }
    void stopAgent();
    void resumeAgent();
    void setAgentDestination(const glm::vec3& destination);
    glm::vec3 agentDestination() const { return body_.agentDestination; }
    void enableAgent(bool enabled);
    physics::RagdollMode ragdollMode() const { return body_.ragdollMode; }
    void setRagdollMode(physics::RagdollMode mode);
    // Whether any camera sees the body; an unseen fighter's active ragdoll rests.
    void setBodySeen(bool seen);
    bool carriedMuscleCollidersEnabled() const { return body_.muscleColliders; }
    void setCarriedMuscleCollidersEnabled(bool enabled);
    bool bodyKinematic() const { return body_.kinematic; }
    void setBodyKinematic(bool kinematic);
    glm::vec3 spineVelocity() const { return body_.spineVelocity; }
    void setSpineVelocity(const glm::vec3& velocity);

    // The follow camera's step (player_camera.cpp): toward this fighter plus camOffset widened
    // by the following.
    void camFollow();

  private:
    // --- life cycle (player_manager.cpp) ---
    void runStartUp();
    void sharedStartUp();
    void playerStartUp();
    void sharedFrameSteps();
    void playerFrameSteps();
    void playerLateSteps();
    void runMatchClock();
    bool carrierVanished() const;
    void deathSequence();
    void onSceneLoaded();
    void makeHud(const engine::TemplateRef& which);
    void setCollisionLayer(int layer);
    std::string ownerNickname() const;

    // --- body, agent and presentation (player_body.cpp) ---
    void bodySetUp();
    void applyRagdollMode();
    void agentFollowsThrowState();
    bool groundBelow(float distance) const;
    glm::vec4 skinColour() const;
    void fitOutfit();
    void setHudName(const std::string& name);
    void resizeHealthBar();
    void decayEscapeSlider();
    engine::GameObject* clockLabel() const;
    void playDeathTune();
    void stopMusicAndPlayEnd();

    // --- control (player_control.cpp) ---
    void controlSteps();        // joystick, taps, escape
    void faceTargetLateStep();  // turn toward the target during an attack
    void mouseButtonDown();
    void mouseButton();
    void autoMove();
    void readStick();
    void attackTarget(const glm::vec3& targetPosition);
    void escapeTap();
    void minionTutorial();

    // --- lock-on and hits (player_hits.cpp) ---
    void lockOnFighter(PlayerManager& other);
    void grab(PlayerManager& victim);
    void punch(PlayerManager& victim);
    void knockOut(PlayerManager* attacker, int attackerId);
    void creditKill(PlayerManager& victim);
    void replayKillPanel();
    void spawnHitEffect(const glm::vec3& position) const;
    engine::Routine knockBack(glm::vec3 direction);

    // --- minions (player_minions.cpp) ---
    bool lockOnMinion(engine::Component& other, float distance);
    bool releaseMinionLock(engine::Component& other);
    bool isForeignMinion(const MinionScript& minion) const;
    void minionTallyStep();  // the group's peak and its size every second

    // --- carry and throw (player_carry.cpp) ---
    void carryScheduling();  // automatic throw while carrying
    void carryLateSteps();   // carry pose, flight after a throw
    void throwRoll(PlayerManager& other);
    void hangInHand(PlayerManager& carrier);
    void letGoOf(PlayerManager& victim);
    void flightLateStep();
    void land();
    void showEscapeSlider(bool shown);
    engine::Routine carryRoutine(engine::Ref<PlayerManager> carrier);
    engine::Routine agentHold(engine::Ref<PlayerManager> carrier);

    // --- bots (player_bot.cpp) ---
    void botStartUp();
    void botFrameSteps();
    void botGrabFollowUp(PlayerManager& victim);
    void botRules();
    bool botThrowDue() const;
    void botChase(PlayerManager& target);
    void botSwingAt(const glm::vec3& position);
    void showKillNotice();

    // --- growth (player_growth.cpp) ---
    void growthSteps();  // health ceiling, ragdoll stiffness and size
    void MaxHealthCheck();
    void SetBones();
    void SetSize();

    // --- gifts (player_gifts.cpp) ---
    void giftContact(engine::GameObject& box, float distance);

    // --- follow camera (player_camera.cpp) ---
    void cameraLateSteps();  // follow camera and zoom
    void cameraZoom();

    struct BodyState {
        bool agentEnabled = false;
        bool agentStopped = false;
        glm::vec3 agentDestination{0.0f};
        physics::RagdollMode ragdollMode = physics::RagdollMode::Active;
        bool seen = true;
        bool muscleColliders = true;
        bool kinematic = false;
        glm::vec3 spineVelocity{0.0f};
    };
    BodyState body_;
    engine::Ref<engine::GameObject> carryingHand_;
    mutable engine::Ref<anim::Animator> animator_;    // found on first use
    mutable engine::Ref<netsync::NetworkView> view_;  // found on first use
    bool stickWalking_ = false;
    bool killBotSent_ = false;

    int sceneLoadedHandler_ = 0;
    bool recordReceived_ = false;
    // The carry fields change here too (the carry runs on every device): a crossing record of
    // the owner's does not undo them.
    CrossingGuard<bool> carriedGuard_;
    CrossingGuard<int> holdingGuard_;
    bool startUpPending_ = false;
    bool startedUp_ = false;
};

namespace netsync {
class RpcTable;
}

void registerFighter(engine::Registry& registry);
void registerFighterRpcs(netsync::RpcTable& rpcs);
