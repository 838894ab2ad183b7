/*
 * Evaluates transition conditions against parameter values and decides which comparison modes a
 * parameter type accepts. The values are read as floats whatever the type, so the type check made
 * while loading is what keeps a mode meaningful.
 */
#include "anim/condition.hpp"

namespace anim {

bool conditionHolds(const Condition& condition, const ParameterValues& values) {
    const float value = values.get(condition.parameter);
    switch (condition.mode) {
        case ConditionMode::Greater:
            return value > condition.threshold;
        case ConditionMode::Less:
            return value < condition.threshold;
        case ConditionMode::Equals:
            // Exact comparison is reliable here because modeFitsType admits it for integers, not
            // for floats.
            return value == condition.threshold;
        case ConditionMode::NotEquals:
            return value != condition.threshold;
        case ConditionMode::If:
            // Flags are numbers too: 0 is false or not pending, anything else is true.
            return value != 0.0f;
        case ConditionMode::IfNot:
            return value == 0.0f;
    }
    return false;
}

bool modeFitsType(ConditionMode mode, ParameterType type) {
    switch (type) {
        case ParameterType::Float:
            return mode == ConditionMode::Greater || mode == ConditionMode::Less;
        case ParameterType::Int:
            return mode == ConditionMode::Greater || mode == ConditionMode::Less ||
                   mode == ConditionMode::Equals || mode == ConditionMode::NotEquals;
        case ParameterType::Bool:
            return mode == ConditionMode::If || mode == ConditionMode::IfNot;
        case ParameterType::Trigger:
            // A trigger can be tested for being pending, but not for being absent.
            return mode == ConditionMode::If;
    }
    return false;
}

std::optional<ConditionMode> conditionModeFromName(std::string_view name) {
    if (name == "greater") return ConditionMode::Greater;
    if (name == "less") return ConditionMode::Less;
    if (name == "equals") return ConditionMode::Equals;
    if (name == "not_equals") return ConditionMode::NotEquals;
    if (name == "if") return ConditionMode::If;
    if (name == "if_not") return ConditionMode::IfNot;
    // Names match exactly and in lower case, so "Greater" ends here and the caller reports it.
    return std::nullopt;
}

}  // namespace anim
