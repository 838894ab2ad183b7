#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace net {

// The argument and stream value types the service carries. The order of the alternatives
// is the order of ValueType.
using Value = std::variant<std::int32_t, std::uint8_t, bool, float, std::string,
                           std::vector<std::int32_t>, glm::vec3, glm::quat>;

enum class ValueType : std::uint8_t {
    Int,
    Byte,
    Bool,
    Float,
    String,
    IntArray,
    Vector3,
    Quaternion
};

inline ValueType typeOf(const Value& value) {
    return static_cast<ValueType>(value.index());
}

std::string_view valueTypeName(ValueType type);

// The types an RPC method takes, in order.
using RpcSignature = std::vector<ValueType>;

// Index of the first argument whose type differs from the signature, or -1 when they match
// (a count mismatch reports the first missing or extra position).
int firstMismatch(std::span<const Value> args, std::span<const ValueType> signature);

}  // namespace net
