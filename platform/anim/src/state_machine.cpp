/*
 * Plays one state at a time from a shared, read-only controller, with at most one earlier state
 * fading out behind it. Setters change parameters, and update reads them to choose transitions,
 * moves time forward and gathers the events passed on the way. Time is counted in passes of the
 * state's length, so 1.0 is the end of the first pass. Both take and play switch states, but only
 * take clears triggers and can start a fade.
 */
#include "anim/state_machine.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "anim/playback_timing.hpp"

namespace anim {

StateMachine::StateMachine(std::shared_ptr<const ControllerDef> controller)
    : controller_(std::move(controller)), values_(controller_->parameters) {
    assert(controller_ && !controller_->states.empty());
    current_ = controller_->defaultState;
    fired_.reserve(8);
}

ParameterId StateMachine::parameterId(std::string_view name) const {
    return ParameterId{controller_->findParameter(name)};
}

// Yields an invalid id for an unknown name or a type that is neither `a` nor `b`; callers wanting
// a single type pass it twice.
ParameterId StateMachine::typedId(std::string_view name, ParameterType a, ParameterType b) const {
    const int index = controller_->findParameter(name);
    if (index < 0) return {};
    const ParameterType type = controller_->parameters[static_cast<size_t>(index)].type;
    return type == a || type == b ? ParameterId{index} : ParameterId{};
}

bool StateMachine::setFloat(std::string_view name, float value) {
    const ParameterId id = typedId(name, ParameterType::Float, ParameterType::Float);
    if (!id.valid() || !std::isfinite(value)) return false;
    setValue(id, value);
    return true;
}

bool StateMachine::setInteger(std::string_view name, int value) {
    const ParameterId id = typedId(name, ParameterType::Int, ParameterType::Int);
    if (!id.valid()) return false;
    setValue(id, static_cast<float>(value));
    return true;
}

bool StateMachine::setBool(std::string_view name, bool value) {
    const ParameterId id = typedId(name, ParameterType::Bool, ParameterType::Bool);
    if (!id.valid()) return false;
    setValue(id, value ? 1.0f : 0.0f);
    return true;
}

bool StateMachine::setTrigger(std::string_view name) {
    const ParameterId id = typedId(name, ParameterType::Trigger, ParameterType::Trigger);
    if (!id.valid()) return false;
    setValue(id, 1.0f);
    return true;
}

bool StateMachine::resetTrigger(std::string_view name) {
    const ParameterId id = typedId(name, ParameterType::Trigger, ParameterType::Trigger);
    if (!id.valid()) return false;
    setValue(id, 0.0f);
    return true;
}

float StateMachine::getFloat(std::string_view name) const {
    return value(typedId(name, ParameterType::Float, ParameterType::Float));
}

int StateMachine::getInteger(std::string_view name) const {
    return static_cast<int>(value(typedId(name, ParameterType::Int, ParameterType::Int)));
}

bool StateMachine::getBool(std::string_view name) const {
    return value(typedId(name, ParameterType::Bool, ParameterType::Trigger)) != 0.0f;
}

// Splits the time step wherever an exit time is met, so the next state gets the rest of it. With a
// 2 second state at speed 1, time 0.9 and dt 0.5, the step would end at 1.15; an exit at 1.0 uses
// 0.2 seconds and leaves 0.3 for the target. The returned list is reused and cleared by the next
// call.
const std::vector<FiredEvent>& StateMachine::update(float dt) {
    fired_.clear();
    double remaining = std::isfinite(dt) && dt > 0.0f ? dt : 0.0;
    // Tested once, before time moves, so the new state receives the full dt.
    if (const TransitionDef* transition = conditionTransition()) take(*transition);
    // The limit stops states that exit into each other without using up time from looping forever;
    // time left when it is hit is dropped.
    for (int step = 0; step < kMaxSwitchesPerUpdate; ++step) {
        const StateDef& playing = state(current_);
        const double rate = static_cast<double>(playing.speed) / playing.length;
        const double from = time_;
        double to = from + remaining * rate;
        double exitAt = 0.0;
        const TransitionDef* exit = earliestExit(from, to, exitAt);
        if (exit) to = exitAt;
        collectEvents(playing, from, to);
        fresh_ = false;
        const double used = (to - from) / rate;
        advanceFade(used);
        time_ = to;
        remaining = std::max(0.0, remaining - used);
        // take comes after time_ is stored, because the fade it may start copies the moment at
        // which the old state was left.
        if (!exit) break;
        take(*exit);
    }
    return fired_;
}

// Any-state transitions win over the state's own, and within each list the first that passes wins.
// Those of the state with an exit time are left to earliestExit.
const TransitionDef* StateMachine::conditionTransition() const {
    for (const TransitionDef& transition : controller_->anyStateTransitions) {
        if (transition.target == current_ && !transition.toSelf) continue;
        if (passes(transition)) return &transition;
    }
    for (const TransitionDef& transition : state(current_).transitions) {
        if (!transition.exitTime && passes(transition)) return &transition;
    }
    return nullptr;
}

// An empty condition list passes, so a transition with only an exit time fires when that time is
// reached.
bool StateMachine::passes(const TransitionDef& transition) const {
    return std::all_of(transition.conditions.begin(), transition.conditions.end(),
                       [&](const Condition& c) { return conditionHolds(c, values_); });
}

const TransitionDef* StateMachine::earliestExit(double from, double to, double& at) const {
    const StateDef& playing = state(current_);
    const TransitionDef* earliest = nullptr;
    for (const TransitionDef& transition : playing.transitions) {
        if (!transition.exitTime || !passes(transition)) continue;
        const std::optional<double> reached =
            exitReachedAt(from, to, *transition.exitTime, playing.loop);
        // The strict comparison lets the transition listed first win a tie. `at` is written only
        // when an exit is found.
        if (reached && (!earliest || *reached < at)) {
            earliest = &transition;
            at = *reached;
        }
    }
    return earliest;
}

void StateMachine::collectEvents(const StateDef& playing, double from, double to) {
    if (playing.events.empty()) return;
    // Starts one pass early because an event at time 1.0 of the previous pass falls on the same
    // moment as the start of this one: with from = 2.0, pass 1 gives 1 + 1.0 = 2.0. A state that
    // doesn't loop has just pass 0.
    const double firstPass = playing.loop ? std::max(0.0, std::floor(from) - 1.0) : 0.0;
    const double lastPass =
        playing.loop ? std::min(std::floor(to), firstPass + kMaxPassesPerStep) : 0.0;
    for (double pass = firstPass; pass <= lastPass; pass += 1.0) {
        for (const EventDef& event : playing.events) {
            if (instantInStep(pass + event.time, from, to, fresh_)) {
                fired_.push_back(FiredEvent{event.method, current_});
            }
        }
    }
}

void StateMachine::advanceFade(double seconds) {
    if (!fade_) return;
    const StateDef& leaving = state(fade_->fromState);
    // The state being left keeps playing at its own speed and length while it fades.
    fade_->fromTime += seconds * leaving.speed / leaving.length;
    fade_->elapsed += static_cast<float>(seconds);
    if (fade_->elapsed >= fade_->duration) fade_.reset();
}

void StateMachine::take(const TransitionDef& transition) {
    // Triggers are used up by the transition that tests them; other parameter types keep their
    // values.
    for (const Condition& condition : transition.conditions) {
        const ParameterDef& parameter =
            controller_->parameters[static_cast<size_t>(condition.parameter)];
        if (parameter.type == ParameterType::Trigger) values_.set(condition.parameter, 0.0f);
    }
    if (transition.duration > 0.0f) {
        // Must run before current_ and time_ are overwritten below. A fade still in progress is
        // replaced, so a third state never joins the blend.
        fade_ = Fade{current_, time_, 0.0f, transition.duration};
    } else {
        fade_.reset();
    }
    current_ = transition.target;
    time_ = 0.0;
    fresh_ = true;
}

bool StateMachine::play(std::string_view stateName, double normalizedTime) {
    const int index = controller_->findState(stateName);
    if (index < 0) return false;
    play(index, normalizedTime);
    return true;
}

// Jumps without a fade and leaves parameters alone, triggers included. A bad index changes
// nothing, while a negative or non-finite time starts the state at 0.
void StateMachine::play(int stateIndex, double normalizedTime) {
    if (stateIndex < 0 || stateIndex >= static_cast<int>(controller_->states.size())) return;
    current_ = stateIndex;
    time_ = std::isfinite(normalizedTime) ? std::max(0.0, normalizedTime) : 0.0;
    fresh_ = true;
    fade_.reset();
}

const std::string& StateMachine::currentStateName() const {
    return state(current_).name;
}

}  // namespace anim
