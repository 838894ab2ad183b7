#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anim/controller.hpp"
#include "anim/parameters.hpp"

namespace anim {

// A parameter looked up once by name; an id of -1 names nothing and every use of it is ignored.
struct ParameterId {
    int index = -1;
    bool valid() const { return index >= 0; }
};

// An animation event met during an update. `method` points into the controller, which the
// machine keeps alive.
struct FiredEvent {
    std::string_view method;
    int state = 0;
};

// The cross-fade in progress: the state being left keeps playing underneath the current one
// until `elapsed` reaches `duration`.
struct Fade {
    int fromState = 0;
    double fromTime = 0.0;  // normalised time of the state being left
    float elapsed = 0.0f;
    float duration = 0.0f;
    float weight() const { return duration > 0.0f ? elapsed / duration : 1.0f; }
};

// Layer 0 of an animator: parameter values, the current state and its playback, transitions
// and events. Single-threaded; one per animated object, the controller shared between them.
//
// A transition switches the current state at once (the state name changes on the update that
// takes it) and the cross-fade only concerns the pose. Condition-only transitions are tried once
// at the start of each update, any-state ones first; exit-time transitions are tried as playback
// reaches their moment, and the time left of the update carries on into the next state, so a
// long step still passes every event on the way. Events of the state being faded out are not
// fired again.
class StateMachine {
  public:
    // At most this many exit-time switches, and this many passes of one looping state, are
    // played through in one update; a longer step drops the excess whole passes instead of
    // replaying dozens of blows after a stall.
    static constexpr int kMaxSwitchesPerUpdate = 8;
    static constexpr int kMaxPassesPerStep = 8;

    explicit StateMachine(std::shared_ptr<const ControllerDef> controller);

    const ControllerDef& controller() const { return *controller_; }

    // Parameters. The named setters return false (and change nothing) when the controller has
    // no parameter of that name and kind.
    ParameterId parameterId(std::string_view name) const;
    bool setFloat(std::string_view name, float value);
    bool setInteger(std::string_view name, int value);
    bool setBool(std::string_view name, bool value);
    bool setTrigger(std::string_view name);
    bool resetTrigger(std::string_view name);
    float getFloat(std::string_view name) const;
    int getInteger(std::string_view name) const;
    bool getBool(std::string_view name) const;  // also reads a trigger's pending state
    // By id, for callers that write the same parameter every frame; an id of another kind is
    // written all the same, as a plain number.
    void setValue(ParameterId id, float value) { values_.set(id.index, value); }
    float value(ParameterId id) const { return values_.get(id.index); }

    // Advances playback by `dt` seconds (negative or non-finite steps count as 0) and returns
    // the events met, in order. The list stays valid until the next update.
    const std::vector<FiredEvent>& update(float dt);

    // Jumps to a state without a fade; -1 or an unknown name leaves the machine as it is.
    bool play(std::string_view stateName, double normalizedTime = 0.0);
    void play(int state, double normalizedTime = 0.0);

    int currentState() const { return current_; }
    const std::string& currentStateName() const;
    bool isInState(std::string_view name) const { return currentStateName() == name; }
    double normalizedTime() const { return time_; }
    const std::optional<Fade>& fade() const { return fade_; }

  private:
    ParameterId typedId(std::string_view name, ParameterType a, ParameterType b) const;
    const TransitionDef* conditionTransition() const;
    bool passes(const TransitionDef& transition) const;
    const TransitionDef* earliestExit(double from, double to, double& at) const;
    void collectEvents(const StateDef& state, double from, double to);
    void advanceFade(double seconds);
    void take(const TransitionDef& transition);
    const StateDef& state(int index) const {
        return controller_->states[static_cast<size_t>(index)];
    }

    std::shared_ptr<const ControllerDef> controller_;
    ParameterValues values_;
    int current_ = 0;
    double time_ = 0.0;
    bool fresh_ = true;  // nothing played yet in the current state
    std::optional<Fade> fade_;
    std::vector<FiredEvent> fired_;
};

}  // namespace anim
