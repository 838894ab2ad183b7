/*
 * Stores the parameters as floats in definition order, whatever their type, starting from the
 * defaults.
 */
#include "anim/parameters.hpp"

namespace anim {

ParameterValues::ParameterValues(const std::vector<ParameterDef>& defs) {
    values_.reserve(defs.size());
    for (const ParameterDef& def : defs) values_.push_back(def.defaultValue);
}

// An index outside the list, such as the -1 of a failed lookup, reads as 0, and set ignores it, so
// callers may pass it on unchecked.
float ParameterValues::get(int index) const {
    if (index < 0 || index >= size()) return 0.0f;
    return values_[static_cast<size_t>(index)];
}

void ParameterValues::set(int index, float value) {
    if (index < 0 || index >= size()) return;
    values_[static_cast<size_t>(index)] = value;
}

const char* parameterTypeName(ParameterType type) {
    switch (type) {
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

}  // namespace anim
