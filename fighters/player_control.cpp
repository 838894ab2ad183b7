// A human's control of its fighter: the joystick walk, the tap that attacks, the lunge, the
// escape taps and the first-play tutorials. The steps run for the fighter this device owns.
#include <algorithm>
#include <cmath>

#include "anim/animator.hpp"
#include "arena/minion_script.hpp"
#include "engine/device.hpp"
#include "engine/math.hpp"
#include "fighters/fight_rules.hpp"
#include "fighters/floating_joystick.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "match/input_keys.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "ui/slider.hpp"
#include "ui/ui_system.hpp"

namespace {

// `from` turned toward `to` by at most `maxRadians`, keeping the length of `from`.
glm::vec3 rotateTowards(const glm::vec3& from, const glm::vec3& to, float maxRadians) {
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    if (fromLength <= 0.0f || toLength <= 0.0f) return from;
    const glm::vec3 a = from / fromLength;
    const glm::vec3 b = to / toLength;
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    if (angle <= maxRadians) return b * fromLength;
    glm::vec3 axis = glm::cross(a, b);
    if (glm::length(axis) < 1e-6f)
        axis = glm::cross(a, std::abs(a.y) < 0.99f ? engine::math::kUp : engine::math::kRight);
    const glm::quat turn = glm::angleAxis(maxRadians, glm::normalize(axis));
    return (turn * a) * fromLength;
}

// Stick directions shorter than this are a stick at rest.
constexpr float kStickDeadZone = 0.01f;

const ui::PointerState* pointers(engine::Device& device) {
    auto* system = device.findSystem<ui::UiSystem>();
    return system ? &system->pointers() : nullptr;
}

bool shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeSelf();
}

}  // namespace

// Tap, hold, then the walk: a touch that begins this frame is judged on how the fighter stood
// before it.
void PlayerManager::controlSteps() {
    mouseButtonDown();
    mouseButton();
    autoMove();
}

void PlayerManager::mouseButtonDown() {
    const ui::PointerState* touch = pointers(device());
    if (!touch || !touch->pressedThisFrame(0)) return;
    if (!dragging && holdingPlayer == 0 && !beingCarried) {
        PlayerManager* fighter = lockedPlayer.get();
        MinionScript* minion = locked.get();
        if (fighter && fight::tapReachesFighter(targetPlayerDistance, fighter->onAir)) {
            attackTarget(fighter->transform().position());
        } else if (minion && fight::tapReachesMinion(targetMinionDistance)) {
            device().log().debug("attacking to minion");
            attackTarget(minion->transform().position());
        }
        return;
    }
    if (beingCarried && isMine()) escapeTap();
}

void PlayerManager::attackTarget(const glm::vec3& targetPosition) {
    anim::Animator* a = animator();
    if (a) a->setInteger("attackDir", device().random().range(0, 2));
    targetMovePos = {targetPosition.x, transform().position().y, targetPosition.z};
    stopAgent();
    attackTimer = 0.0f;
    if (a) a->setBool("attack", true);
}

// Each tap fills the escape slider a little (the slider keeps its value inside 0..1); a full
// slider frees the fighter.
void PlayerManager::escapeTap() {
    engine::GameObject* sliderObject = saveTap.get();
    auto* slider = sliderObject ? sliderObject->getComponent<ui::Slider>() : nullptr;
    if (!slider) return;
    slider->setValue(slider->value() + fight::kEscapeTap);
    engine::Transform* panel = sliderObject->transform().parent();
    if (slider->value() != 1.0f || !panel || !panel->gameObject().activeSelf()) return;
    actionTimer = 0.0f;
    if (PlayerManager* carrier = carriedBy.get()) carrier->actionTimer = 0.0f;
    escape();
    panel->gameObject().setActive(false);
}

// Holding and dragging closes the hint and the first-play pages.
void PlayerManager::mouseButton() {
    const ui::PointerState* touch = pointers(device());
    if (!touch || !touch->held(0) || !dragging) return;
    GameManager* gm = GameManager::Instance(device());
    if (!gm) return;
    if (shown(gm->tutorial)) gm->tutorial->setActive(false);
    if (shown(gm->firstTutorial1) || shown(gm->firstTutorial2)) gm->closeTutorial1();
}

// A game controller's stick (or the keys standing in for it) walks like a drag.
void PlayerManager::readStick() {
    const glm::vec2 stick = stickInput(device()).direction;
    const bool walking = glm::length(stick) > kStickDeadZone;
    if (walking)
        _input = glm::vec3(stick.x, 0.0f, stick.y);
    else if (stickWalking_)
        _input = glm::vec3(0.0f);
    stickWalking_ = walking;
}

void PlayerManager::autoMove() {
    const FloatingJoystick* joystick = FloatingJoystick::current(device());
    const bool dragged = joystick && joystick->baseShown();
    if (!dragged) readStick();
    dragging = dragged || stickWalking_;
    anim::Animator* a = animator();
    if (a) a->setFloat("Speed", dragging ? 1.0f : 0.0f);
    if (onReward && !dragging) return;
    const bool attacking = a && a->getBool("attack");
    const float dt = device().time().deltaTime;
    const glm::vec3 here = transform().position();
    if (agentActiveAndEnabled() && !attacking && dragging) {
        targetMovePos = {here.x + _input.x, here.y, here.z + _input.z};
        transform().setPosition(engine::math::moveTowards(here, targetMovePos, moveSpeed * dt));
        // The turn is bounded by the time since the start, not by the frame: after a few
        // seconds of play it completes within one frame.
        const glm::vec3 heading(_input.x, 0.0f, _input.z);
        if (glm::length(heading) > 0.0f)
            transform().setRotation(engine::math::rotateTowards(
                transform().rotation(), engine::math::lookRotation(heading),
                5.0f * static_cast<float>(device().time().time)));
        if (agentOnNavMesh()) stopAgent();
        return;
    }
    if (!attacking) return;
    engine::Component* target = lockedPlayer ? static_cast<engine::Component*>(lockedPlayer.get())
                                             : static_cast<engine::Component*>(locked.get());
    if (!target) return;
    const glm::vec3 there = target->transform().position();
    if (glm::distance(here, there) > fight::kLungeStop)
        transform().setPosition(
            engine::math::moveTowards(here, there, moveSpeed * fight::kLungeSpeedFactor * dt));
    const glm::vec3 toTarget = there - here;
    if (glm::length(toTarget) > 0.0f)
        transform().setRotation(
            engine::math::slerp(transform().rotation(),
                                engine::math::lookRotation(glm::normalize(toTarget)), dt * 5.0f));
}

// During an attack the fighter turns toward its target, at most five radians a second.
void PlayerManager::faceTargetLateStep() {
    anim::Animator* a = animator();
    if (!a || !a->getBool("attack")) return;
    engine::Component* target = lockedPlayer ? static_cast<engine::Component*>(lockedPlayer.get())
                                             : static_cast<engine::Component*>(locked.get());
    if (!target) return;
    const glm::vec3 toTarget = target->transform().position() - transform().position();
    const glm::vec3 facing =
        rotateTowards(transform().forward(), toTarget, device().time().deltaTime * 5.0f);
    transform().setRotation(engine::math::lookRotation(facing));
}

// The first-match tutorial: shown once, 0.3 s after the start, with play paused.
void PlayerManager::tutorialDelay() {
    if (prefs(device()).hasKey(settings_keys::kFirstMatchTutorialShown)) return;
    prefs(device()).setInt(settings_keys::kFirstMatchTutorialShown, 1);
    GameManager* gm = GameManager::Instance(device());
    if (!gm) return;
    if (gm->tutorial) gm->tutorial->setActive(false);
    if (gm->firstTutorial1) {
        gm->firstTutorial1->setActive(true);
        device().time().timeScale = 0.0f;
    }
}

// The first close contact with a minion of another master explains minions, with play paused.
void PlayerManager::minionTutorial() {
    if (prefs(device()).hasKey(settings_keys::kFirstMinionTutorialShown)) return;
    prefs(device()).setInt(settings_keys::kFirstMinionTutorialShown, 1);
    GameManager* gm = GameManager::Instance(device());
    if (!gm) return;
    if (gm->firstTutorial1) gm->firstTutorial1->setActive(false);
    if (gm->firstTutorial2) {
        gm->firstTutorial2->setActive(true);
        device().time().timeScale = 0.0f;
    }
}
