#pragma once

#include <optional>
#include <string_view>

#include "anim/parameters.hpp"

namespace anim {

// How a transition condition tests its parameter. Greater and Less compare floats and ints
// with the threshold; Equals and NotEquals are for ints; If and IfNot test bools, and If also
// tests triggers.
enum class ConditionMode { Greater, Less, Equals, NotEquals, If, IfNot };

// One test on one parameter; a transition passes when all of its conditions hold.
struct Condition {
    int parameter = 0;  // index into the controller's parameter list
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

bool conditionHolds(const Condition& condition, const ParameterValues& values);

// Whether `mode` may be used on a parameter of `type` (the loader refuses other pairs).
bool modeFitsType(ConditionMode mode, ParameterType type);

std::optional<ConditionMode> conditionModeFromName(std::string_view name);

}  // namespace anim
