#pragma once

#include <string>
#include <variant>

#include <glm/glm.hpp>

#include "engine/ref.hpp"

namespace engine {

class GameObject;

// The argument of a named-method call ("SendMessage"/invoke): nothing, one plain value, or a
// scene object.
using Value =
    std::variant<std::monostate, bool, int, float, std::string, glm::vec3, Ref<GameObject>>;

}  // namespace engine
