#include "fighters/autoplay.hpp"

#include <cmath>
#include <limits>

#include "anim/animator.hpp"
#include "arena/ad_pickuop.hpp"
#include "engine/device.hpp"
#include "fighters/floating_joystick.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/statics.hpp"
#include "nav/navigation_system.hpp"
#include "ui/ui_system.hpp"

namespace {
// Close enough to let go of the joystick and punch (a tap reaches under 2 units).
constexpr float kStrikeDistance = 1.7f;
// Frames between two punches: an attack lasts half a second.
constexpr long long kPunchInterval = 36;
// An eager escape taps every fourth frame (15 a second), a lazy one twice a second.
constexpr long long kEagerTapInterval = 4;
constexpr long long kLazyTapInterval = 30;
constexpr float kDragReach = 120.0f;  // pixels from the anchor: beyond the base's rim
// Frames to reach the pickup, and frames on it before giving up on a video (the bar fills in
// about two seconds and a video lasts five).
constexpr long long kPickupWalkLimit = 60 * 20;
constexpr long long kPickupPatience = 60 * 12;
// Rounding a block: headings tried this many degrees apart on either side of the straight
// one, each clear of the floor's borders for a stride ahead. A border this near the target
// is the target's own wall, which the walk leaves to the target's reach.
constexpr float kFeelerStepDegrees = 25.0f;
constexpr int kFeelers = 6;
constexpr float kFeelerLength = 1.2f;
constexpr float kTargetsOwnBorder = 1.0f;

bool shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeSelf();
}
}  // namespace

void installAutoplay(engine::Device& device, std::uint64_t seed) {
    if (device.findSystem<AutoplayPilot>()) return;
    device.addSystem<AutoplayPilot>(device, seed);
}

void AutoplayPilot::afterLateUpdate() {
    ++frame_;
    PlayerManager* me = PlayerManager::instance(device_);
    if (firstPlayPageShown()) {
        drag({1.0f, 0.0f});
        return;
    }
    if (!me || !me->startedUp() || me->Health <= 0.0f) {
        lift();
        return;
    }
    if (me->beingCarried) {
        escapeTaps(*me);
        return;
    }
    wasCarried_ = false;
    if (visitPickup(*me)) return;
    fight(*me);
}

// True while the pilot is busy with the pickup: walking there, or standing on it until the
// reward takes it away.
bool AutoplayPilot::visitPickup(PlayerManager& me) {
    if (pickupDoneScene_ == device_.currentSceneId()) return false;
    AdPickuop* pickup = device_.findObjectOfType<AdPickuop>();
    const bool givenUp =
        me.onReward ? ++pickupWait_ > kPickupPatience : ++pickupWalk_ > kPickupWalkLimit;
    if (!pickup || givenUp) {
        pickupDoneScene_ = device_.currentSceneId();
        pickupWait_ = pickupWalk_ = 0;
        return false;
    }
    if (me.onReward) {
        lift();
        return true;
    }
    walkTo(me, pickup->transform().position());
    return true;
}

bool AutoplayPilot::firstPlayPageShown() const {
    GameManager* gm = GameManager::Instance(device_);
    return gm && (shown(gm->firstTutorial1) || shown(gm->firstTutorial2));
}

void AutoplayPilot::escapeTaps(const PlayerManager& /*me*/) {
    if (!wasCarried_) eagerEscape_ = random_.range(0, 2) == 0;
    wasCarried_ = true;
    if (fingerDown_) {
        lift();
        return;
    }
    if (frame_ - lastTap_ >= (eagerEscape_ ? kEagerTapInterval : kLazyTapInterval)) tap();
}

void AutoplayPilot::fight(PlayerManager& me) {
    PlayerManager* target = nearestOther(me);
    if (!target || me.holdingPlayer != 0) {
        lift();  // nobody to fight, or a catch in hand: the throw comes by itself
        return;
    }
    const glm::vec3 to = target->transform().position() - me.transform().position();
    const float distance = glm::length(glm::vec2(to.x, to.z));
    if (distance > kStrikeDistance || !me.lockedPlayer) {
        walkTo(me, target->transform().position());
        return;
    }
    if (fingerDown_) {
        lift();
        return;
    }
    const anim::Animator* a = me.animator();
    const bool attacking = a && a->getBool("attack");
    if (!attacking && frame_ - lastTap_ >= kPunchInterval) tap();
}

PlayerManager* AutoplayPilot::nearestOther(const PlayerManager& me) const {
    PlayerManager* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& [viewId, ref] : Statics::of(device_).listem) {
        engine::GameObject* object = ref.get();
        auto* fighter = object ? object->getComponent<PlayerManager>() : nullptr;
        if (!fighter || fighter == &me || fighter->Health <= 0.0f || fighter->onAir ||
            fighter->beingCarried || object->isBeingDestroyed())
            continue;
        const float d = glm::distance(fighter->transform().position(), me.transform().position());
        if (d < best) {
            best = d;
            nearest = fighter;
        }
    }
    return nearest;
}

void AutoplayPilot::walkTo(const PlayerManager& me, glm::vec3 target) {
    const glm::vec3 here = me.transform().position();
    if (glm::length(glm::vec2(target.x - here.x, target.z - here.z)) > 0.0f)
        drag(headingAround(here, target));
}

// Straight at the target while the floor's borders (walls, blocks) leave the line clear;
// else the heading nearest to it that is clear for a stride on the side it turned to last
// (the other side only when that one is shut), so that it walks round a block rather than
// dithers in front of it. Without a walkable mesh it walks straight.
glm::vec2 AutoplayPilot::headingAround(glm::vec3 here, glm::vec3 target) {
    const glm::vec2 straight = glm::normalize(glm::vec2(target.x - here.x, target.z - here.z));
    const auto* navigation = device_.findSystem<nav::NavigationSystem>();
    const nav::NavMesh* mesh = navigation ? navigation->mesh() : nullptr;
    if (!mesh) return straight;
    const nav::RaycastHit line = mesh->raycast(here, target);
    if (!line.hit || glm::distance(line.point, target) < kTargetsOwnBorder) return straight;
    for (const int side : {turnSide_, -turnSide_})
        for (int k = 1; k <= kFeelers; ++k) {
            const glm::vec2 heading = turned(straight, side * k * kFeelerStepDegrees);
            const glm::vec3 stride = here + kFeelerLength * glm::vec3(heading.x, 0.0f, heading.y);
            if (mesh->raycast(here, stride).hit) continue;
            turnSide_ = side;
            return heading;
        }
    return straight;
}

glm::vec2 AutoplayPilot::turned(glm::vec2 direction, float degrees) {
    const float a = glm::radians(degrees);
    return {direction.x * std::cos(a) - direction.y * std::sin(a),
            direction.x * std::sin(a) + direction.y * std::cos(a)};
}

// The joystick's x is the world's x and its y the world's z.
void AutoplayPilot::drag(glm::vec2 direction) {
    auto* ui = device_.findSystem<ui::UiSystem>();
    if (!ui) return;
    if (!fingerDown_) {
        ui->pointerDown(0, kDragAnchor);
        fingerDown_ = true;
        return;
    }
    // A press that landed elsewhere (a loading screen over the match) is lifted and tried again.
    const FloatingJoystick* joystick = FloatingJoystick::current(device_);
    if (!joystick || !joystick->touched()) {
        lift();
        return;
    }
    ui->pointerMove(0, kDragAnchor + direction * kDragReach);
}

void AutoplayPilot::lift() {
    if (!fingerDown_) return;
    if (auto* ui = device_.findSystem<ui::UiSystem>()) ui->pointerUp(0, kDragAnchor);
    fingerDown_ = false;
}

void AutoplayPilot::tap() {
    auto* ui = device_.findSystem<ui::UiSystem>();
    if (!ui) return;
    ui->pointerDown(0, kDragAnchor);
    ui->pointerUp(0, kDragAnchor);
    lastTap_ = frame_;
}
