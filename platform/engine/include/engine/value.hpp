#pragma once

#include <string>
#include <variant>

#include <glm/glm.hpp>

namespace engine {

// The argument of a named-method call ("SendMessage"/invoke): nothing, or one plain value.
using Value = std::variant<std::monostate, bool, int, float, std::string, glm::vec3>;

}  // namespace engine
