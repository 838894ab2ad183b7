/*
 * Gives value types readable names and finds where an argument list departs from a signature.
 */
#include "net/value.hpp"

#include <algorithm>

namespace net {

std::string_view valueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Int:
            return "int";
        case ValueType::Byte:
            return "byte";
        case ValueType::Bool:
            return "bool";
        case ValueType::Float:
            return "float";
        case ValueType::String:
            return "string";
        case ValueType::IntArray:
            return "int array";
        case ValueType::Vector3:
            return "vector3";
        case ValueType::Quaternion:
            return "quaternion";
    }
    return "unknown";
}

// Returns -1 for a full match, else the first index that differs. If one list is a prefix of the
// other, that is the shorter length: two matching arguments against three parameters give 2, one
// past the last argument.
int firstMismatch(std::span<const Value> args, std::span<const ValueType> signature) {
    const std::size_t common = std::min(args.size(), signature.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (typeOf(args[i]) != signature[i]) return static_cast<int>(i);
    }
    if (args.size() != signature.size()) return static_cast<int>(common);
    return -1;
}

}  // namespace net
