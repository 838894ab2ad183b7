#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anim/condition.hpp"
#include "anim/parameters.hpp"

namespace anim {

// A named method to call on the animated object's components when a state's playback passes
// `time` (normalised: 0 is the start of a pass, 1 its end).
struct EventDef {
    float time = 0.0f;
    std::string method;
};

// A way out of a state (or out of any state). It is taken when all conditions hold and, if it
// has an exit time, when playback reaches that normalised moment of the pass.
struct TransitionDef {
    int target = 0;  // state index
    std::vector<Condition> conditions;
    std::optional<float> exitTime;  // normalised, 0..1
    float duration = 0.0f;          // cross-fade, seconds
    bool toSelf = false;            // any-state transitions only: may restart the current state
};

// One state of layer 0: the clip it plays, how long one pass takes and what happens at its end.
struct StateDef {
    std::string name;
    std::string clip;     // name of the clip in the clip set; empty plays the rest pose
    float length = 1.0f;  // seconds per pass at speed 1
    float speed = 1.0f;
    bool loop = false;  // a non-looping state holds its last frame once its pass is over
    std::vector<EventDef> events;
    std::vector<TransitionDef> transitions;
};

// A complete animator controller: immutable once loaded, shared by every animator that uses it.
struct ControllerDef {
    std::string name;
    std::vector<ParameterDef> parameters;
    std::vector<StateDef> states;
    std::vector<TransitionDef> anyStateTransitions;  // tried before the current state's own
    int defaultState = 0;

    // -1 when there is no such parameter or state.
    int findParameter(std::string_view parameterName) const;
    int findState(std::string_view stateName) const;
};

}  // namespace anim
