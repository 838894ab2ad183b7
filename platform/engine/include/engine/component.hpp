#pragma once

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/ref.hpp"
#include "engine/routine.hpp"
#include "engine/value.hpp"

namespace engine {

class Device;
class GameObject;
class Transform;

// Base of every component. The engine calls, in this order: awake (once, when the object is
// first active), onEnable, start (once, before the first frame tick), then every frame update
// and, after every update of the frame has run, lateUpdate; onDisable when the component or
// its object stops being active; onDestroy at the deferred destruction.
// Contact and visibility handlers are called by the physics and camera layers between steps,
// never inside them. All of it runs on the device's main thread.
class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Device& device() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // True once the component was destroyed on its own (its object lives on) and is waiting
    // for the end of the frame; such a component is skipped by lookups.
    bool isDetached() const { return detached_; }

    // Lifecycle.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}  // before each physics step
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // The application went to the background (true) or came back (false).
    virtual void onApplicationPause(bool /*paused*/) {}

    // Trigger and collision contacts; `other` is the other object's collider component.
    virtual void onTriggerEnter(Component& /*other*/) {}
    virtual void onTriggerStay(Component& /*other*/) {}
    // Stays come every physics step for every touching pair: the physics layer delivers them
    // only to components whose type handles them. Set when the component is made.
    bool handlesTriggerStay() const { return handlesTriggerStay_; }
    void setHandlesTriggerStay(bool handles) { handlesTriggerStay_ = handles; }
    // The frame steps the component's type has: most components have none, and the device calls
    // only these (all three unless told otherwise). Set when the component is made, before it is
    // attached: the device files it by them once, on attaching.
    struct FrameSteps {
        bool fixedUpdate = true;
        bool update = true;
        bool lateUpdate = true;
    };
    const FrameSteps& frameSteps() const { return frameSteps_; }
    void setFrameSteps(FrameSteps steps) { frameSteps_ = steps; }
    virtual void onTriggerExit(Component& /*other*/) {}
    virtual void onCollisionEnter(Component& /*other*/) {}

    // Renderer visibility, computed once per frame by the camera layer.
    virtual void onBecameVisible() {}
    virtual void onBecameInvisible() {}

    // Timed routines owned by this component.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Delayed calls of a method registered under `method` for this component's type.
    void invoke(std::string_view method, float delaySeconds);
    void invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Shorthands for the same calls on the object.
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;

  private:
    friend class GameObject;
    friend class Device;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
    bool detached_ = false;
    bool handlesTriggerStay_ = true;
    FrameSteps frameSteps_;
    int tickIndex_ = -1;  // position in the device's tick list
    // Positions in the device's lists of components with a fixed, frame or late step (-1: none).
    std::array<int, 3> stepIndex_{-1, -1, -1};
};

// Whether T (or a class between it and Component) overrides onTriggerStay: &T::onTriggerStay
// names Component's own handler exactly when none does.
template <class T>
inline constexpr bool kHandlesTriggerStay =
    !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Component&)>;

// The frame steps T (or a class between it and Component) overrides, found the same way.
template <class T>
inline constexpr Component::FrameSteps kFrameSteps{
    !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>,
    !std::is_same_v<decltype(&T::update), void (Component::*)()>,
    !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>};

}  // namespace engine

#include "engine/game_object.hpp"

namespace engine {
template <class T>
T* Component::getComponent() const {
    return gameObject_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return gameObject_->getComponentInChildren<T>(includeInactive);
}
}  // namespace engine
