#pragma once

#include <string>
#include <vector>

#include "engine/ref.hpp"
#include "engine/system.hpp"

namespace engine {
class Device;
}

namespace anim {

class Animator;

// The animation layer of a device: after the frame ticks it advances every active, enabled
// animator by the frame's scaled time, then calls the events' methods by name on the
// components of each animator's object. Events are delivered only after every animator has
// advanced, so a handler may change any animator (or destroy its object) without disturbing
// the pass; an event whose object went away or was deactivated meanwhile is dropped.
class AnimationSystem : public engine::System {
  public:
    explicit AnimationSystem(engine::Device& device) : device_(device) {}

    // Animators register themselves when they wake; destroyed ones drop out on their own.
    void add(Animator& animator);

    void afterUpdate() override;

  private:
    struct PendingEvent {
        engine::Ref<Animator> animator;
        std::string method;
    };
    void deliver(const PendingEvent& event);

    engine::Device& device_;
    std::vector<engine::Ref<Animator>> animators_;
    std::vector<PendingEvent> pending_;
};

// Registers the Animator component type (data field "controller") and adds the animation
// system to the device. Call once at device set-up.
void installAnimation(engine::Device& device);

}  // namespace anim
