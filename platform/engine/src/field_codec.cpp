/*
 * Validates JSON values from data files and resolves object references. The checks return an empty
 * string for a good value, otherwise a phrase naming what was expected, ready to be put into an
 * error message.
 */
#include "engine/field_codec.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

namespace detail {
std::string expect(bool ok, const char* what) {
    return ok ? std::string() : std::string(what);
}

std::string checkFloats(const nlohmann::json& j, std::size_t n, const char* what) {
    const bool ok = j.is_array() && j.size() == n && std::all_of(j.begin(), j.end(), isSaneNumber);
    return ok ? std::string() : saneNumbers(std::string(what) + " of " + std::to_string(n));
}
}  // namespace detail

std::string saneNumbers(std::string_view what) {
    return fmt::format("{} from {:g} to {:g}", what, -kLargestDataNumber, kLargestDataNumber);
}

// The type test comes first because get<double> throws on a non-number. Both limits are inclusive.
bool isSaneNumber(const nlohmann::json& j) {
    if (!j.is_number()) return false;
    const double value = j.get<double>();
    return std::isfinite(value) && std::abs(value) <= kLargestDataNumber;
}

GameObject* resolveObject(const LoadContext& ctx, std::string_view reference) {
    return reference.empty() ? nullptr : ctx.object(reference);
}

// Null and an empty name are valid and mean no object, matching resolveObject, which gives nullptr
// for an empty reference.
std::string checkObjectReference(const nlohmann::json& j, const LoadContext& ctx) {
    if (j.is_null()) return {};
    if (!j.is_string()) return "an object name or path";
    const auto name = j.get<std::string>();
    if (name.empty() || ctx.hasObject(name)) return {};
    return "an object of this file (no object '" + name + "')";
}

}  // namespace engine
