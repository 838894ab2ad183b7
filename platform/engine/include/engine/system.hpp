#pragma once

namespace engine {

// A per-device engine layer (physics, navigation, animation, network, cameras...). The device
// calls its hooks each frame in registration order:
//   fixedStep (0..n times) -> beforeUpdate -> [update ticks, invokes, routines]
//   -> afterUpdate -> [late ticks] -> afterLateUpdate -> [deferred destruction, scene loads]
// A system must not destroy objects inside its hooks other than through the deferred path.
class System {
  public:
    virtual ~System() = default;
    virtual void fixedStep(float /*dt*/) {}
    virtual void beforeUpdate() {}
    virtual void afterUpdate() {}
    virtual void afterLateUpdate() {}
    // After a scene's objects have been created and awakened (name of the scene).
    virtual void sceneLoaded(const char* /*sceneName*/) {}
};

}  // namespace engine
