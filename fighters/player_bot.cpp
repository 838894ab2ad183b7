// What differs for bots: set-up, the per-frame rule list, patrol, targets and removal.
#include <limits>

#include "anim/animator.hpp"
#include "arena/minion_script.hpp"
#include "arena/shuffle_list_extensions.hpp"
#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/game_modes.hpp"
#include "match/score_manager.hpp"
#include "match/statics.hpp"
#include "match/ui_text.hpp"
#include "netsync/network_view.hpp"
#include "physics_scene/shape_colliders.hpp"

namespace {
// A bot chases a locked fighter closer than this and forgets one farther away.
constexpr float kChaseDistance = 7.0f;
// A bot swings at a locked minion closer than this.
constexpr float kMinionReach = 2.0f;
// A patrol point counts as reached within this distance.
constexpr float kPatrolArrival = 3.0f;
// The kill notice removes itself after this long.
constexpr float kKillNoticeSeconds = 4.0f;
constexpr const char* kKillListPath = "/Canvas/CanvasPivot/InGameScores/Kills";

// The touch volume: wide in the minion modes, where bots find minions by contact, tight in
// Arena.
void sizeTouchVolume(engine::GameObject& fighter, const GameModeRules& mode) {
    if (auto* volume = fighter.getComponent<physics::SphereCollider>())
        volume->setRadius(mode.botTouchRadius);
}
}  // namespace

void PlayerManager::botStartUp() {
    GameManager* gm = GameManager::Instance(device());
    if (gm && roomIndex >= 0 && roomIndex < static_cast<int>(gm->botNames.size()))
        Nickname = gm->botNames[static_cast<std::size_t>(roomIndex)];
    else
        device().log().warn("bot in seat {} has no name in the bot-name list", roomIndex);
    setHudName(Nickname);
    // The owner draws the bot's outfit (any of them); the other copies wear the streamed one.
    if (isMine()) selectedModelPrefab = device().random().range(0, Statics::kOutfits);
    sizeTouchVolume(gameObject(), gameModeRules(Statics::of(device())));
    setPatrolPos(true);
    if (auto* board = Statics::of(device()).scoreManager.get())
        board->colorList[Nickname] = skinColour();
    if (gm) gm->kills[Nickname] = kills;
}

// Targets and walking are decided where the bot is owned (its contacts lock only there);
// every copy asks for the removal of a knocked-out bot, since the owner may leave first.
void PlayerManager::botFrameSteps() {
    if (isMine()) botRules();
    if (Health <= 0.0f && !killBotSent_) {
        killBotSent_ = true;
        if (auto* v = view()) v->rpc("killBot", {});
    }
}

// The first rule that matches applies: throw timing, fighter target, minion target, patrol.
void PlayerManager::botRules() {
    if (botThrowDue()) {
        carryScheduling();
        return;
    }
    const bool carrying = holdingPlayer != 0;
    if (PlayerManager* target = lockedPlayer.get();
        target && agentActiveAndEnabled() && !target->onAir && !carrying) {
        botChase(*target);
        return;
    }
    if (MinionScript* minion = locked.get();
        minion && targetMinionDistance < kMinionReach && !carrying) {
        botSwingAt(minion->transform().position());
        return;
    }
    // On its way to a throw point.
    if (carrying && gameModeRules(Statics::of(device())).botsCarryToThrowPoint) return;
    if (auto* a = animator()) a->setBool("attack", false);
    setPatrolPos(glm::distance(transform().position(), patrolPos) < kPatrolArrival);
}

bool PlayerManager::botThrowDue() const {
    if (holdingPlayer == 0 || botThrowBool) return false;
    const anim::Animator* a = animator();
    return a && a->currentStateName() == "Carry";
}

void PlayerManager::botChase(PlayerManager& target) {
    if (targetPlayerDistance >= kChaseDistance) {
        lockedPlayer = nullptr;
        return;
    }
    if (auto* a = animator()) a->setInteger("attackDir", device().random().range(0, 2));
    setAgentDestination(target.transform().position());
    if (auto* a = animator()) a->setBool("attack", true);
}

// While the agent is off (the bot is carried, say) the swing still starts but nobody walks.
void PlayerManager::botSwingAt(const glm::vec3& position) {
    if (auto* a = animator()) a->setInteger("attackDir", device().random().range(0, 2));
    if (agentActiveAndEnabled()) setAgentDestination(position);
    if (auto* a = animator()) a->setBool("attack", true);
}

// Every device shows the notice at the top of the kill list and removes its copy of the bot.
// A bot knocked out in a carrier's hand (the train takes it there) slips out of it first: the
// carry would otherwise never end for the carrier, which would stand in the carry pose with
// nothing in its hand, unable to strike again.
void PlayerManager::killBot() {
    showKillNotice();
    if (beingCarried || carriedBy) releaseRPC();
    device().destroy(gameObject());
}

void PlayerManager::showKillNotice() {
    if (killPop.empty()) {
        device().log().warn(
            "<Color=Red><b>Missing</b></Color> killPop reference on player Prefab.");
        return;
    }
    engine::GameObject* notice = device().instantiate(killPop.name);
    if (!notice) return;
    setLabel(notice, Nickname);
    if (engine::GameObject* list = device().find(kKillListPath)) {
        notice->transform().setParent(&list->transform(), true);
        notice->transform().setLocalScale(glm::vec3(1.0f));
        notice->transform().setAsFirstSibling();
        stackDownwards(*list);  // the newest on top, the others moved down one place
    } else {
        device().log().warn("no kill list at {}", kKillListPath);
    }
    device().destroy(*notice, kKillNoticeSeconds);
}

void PlayerManager::setPatrolPos(bool newPos) {
    if (newPos)
        if (GameManager* gm = GameManager::Instance(device()); gm && !gm->patrolPoints.empty()) {
            const auto& point =
                ShuffleListExtensions::RandomItem(gm->patrolPoints, device().random());
            if (point) patrolPos = point->transform().position();
        }
    if (!agentActiveAndEnabled() || !isBot || agentDestination() == patrolPos) return;
    resumeAgent();
    setAgentDestination(patrolPos);
    if (auto* a = animator()) a->setFloat("Speed", 1.0f);
}

// In Arena a bot that grabbed another bot may let it go early, and carries its catch to the
// nearest throw point.
void PlayerManager::botGrabFollowUp(PlayerManager& victim) {
    if (victim.isBot && device().random().range(0, 2) == 0)
        invoke("botReleaseDelay", static_cast<float>(device().random().range(2, 4)));
    GameManager* gm = GameManager::Instance(device());
    if (!gm) return;
    const engine::GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& point : gm->throwPoints) {
        if (!point) continue;
        const float d = glm::distance(transform().position(), point->transform().position());
        if (d < best) {
            best = d;
            nearest = point.get();
        }
    }
    if (!nearest) return;
    resumeAgent();
    setAgentDestination(nearest->transform().position());
    if (auto* a = animator()) a->setFloat("Speed", 1.0f);
}

// The early release goes to every device as an escape, so that no device throws it after.
void PlayerManager::botReleaseDelay() {
    PlayerManager* victim = lockedPlayer.get();
    if (!victim) return;
    actionTimer = 0.0f;
    victim->actionTimer = 0.0f;
    victim->escape();
    victim->setPatrolPos(true);
}
