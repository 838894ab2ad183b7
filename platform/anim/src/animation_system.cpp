/*
 * Drives the registered animators once per frame and delivers their events as messages to their
 * game objects. afterUpdate works in two phases: it advances the animators while collecting
 * events, then delivers them, so no handler runs while an animator is being advanced.
 */
#include "anim/animation_system.hpp"

#include <algorithm>

#include "anim/animator.hpp"
#include "engine/device.hpp"
#include "engine/game_object.hpp"

namespace anim {

void AnimationSystem::add(Animator& animator) {
    animators_.emplace_back(animator);
}

void AnimationSystem::afterUpdate() {
    const float dt = device_.time().deltaTime;
    std::erase_if(animators_, [](const engine::Ref<Animator>& ref) { return !ref; });
    pending_.clear();
    // Index loop: an animator woken by a handler is appended and plays from the next frame.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i].get();
        if (!animator) continue;
        for (const FiredEvent& event : animator->advance(dt)) {
            // The name is copied because the event holds a view into the controller, which a
            // handler may unbind before this entry is delivered.
            pending_.push_back(
                PendingEvent{engine::Ref<Animator>(animator), std::string(event.method)});
        }
    }
    for (const PendingEvent& event : pending_) deliver(event);
}

void AnimationSystem::deliver(const PendingEvent& event) {
    Animator* animator = event.animator.get();
    if (!animator) return;
    engine::GameObject& object = animator->gameObject();
    // Checked at delivery, since an earlier handler in the same frame may have deactivated or
    // destroyed the object.
    if (!object.activeInHierarchy() || object.isBeingDestroyed()) return;
    if (object.sendMessage(event.method) == 0) {
        device_.log().warn("Animation event '{}' on '{}' has no receiver", event.method,
                           object.name());
    }
}

void installAnimation(engine::Device& device) {
    device.registry().add<Animator>("Animator").field("controller", &Animator::controller);
    device.addSystem<AnimationSystem>(device);
}

}  // namespace anim
