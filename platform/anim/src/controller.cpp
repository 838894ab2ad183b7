/*
 * Finds parameters and states by exact name with a linear scan, giving the first match's index or
 * -1; conditions and transitions store these indices instead of names.
 */
#include "anim/controller.hpp"

namespace anim {

namespace {

template <class Items>
int indexByName(const Items& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

int ControllerDef::findParameter(std::string_view parameterName) const {
    return indexByName(parameters, parameterName);
}

int ControllerDef::findState(std::string_view stateName) const {
    return indexByName(states, stateName);
}

}  // namespace anim
