#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/field_codec.hpp"

namespace nav {

// A data field whose value must pass a rule beyond its type. Scene and template files with a
// value the rule refuses are refused while they are read, with the file and field named.
// Code that sets the value directly is trusted to keep the rule.
template <class T, class Rule>
struct Checked {
    T value{};
};

// Rules: accepts() on a value of the right type, and the words of the error line.
struct NonNegative {
    static constexpr const char* expected = "a number >= 0";
    static bool accepts(float v) { return v >= 0.0f && std::isfinite(v); }
};

struct Positive {
    static constexpr const char* expected = "a number > 0";
    static bool accepts(float v) { return v > 0.0f && std::isfinite(v); }
};

struct PriorityRange {
    static constexpr const char* expected = "an integer 0..99";
    static bool accepts(int v) { return v >= 0 && v <= 99; }
};

// A walkable box may be flat (no height) but must have an area.
struct SurfaceSize {
    static constexpr const char* expected = "a size [x, y, z] with x, z > 0 and y >= 0";
    static bool accepts(const glm::vec3& v) { return v.x > 0.0f && v.y >= 0.0f && v.z > 0.0f; }
};

struct BoxSize {
    static constexpr const char* expected = "a size [x, y, z] with every side > 0";
    static bool accepts(const glm::vec3& v) { return v.x > 0.0f && v.y > 0.0f && v.z > 0.0f; }
};

// Whether each index names a vertex is checked when the surface is gathered, as the vertex
// list is another field.
struct TriangleIndices {
    static constexpr const char* expected = "indices >= 0, three per triangle";
    static bool accepts(const std::vector<int>& v) {
        if (v.size() % 3 != 0) return false;
        for (int index : v)
            if (index < 0) return false;
        return true;
    }
};

}  // namespace nav

namespace engine {

template <class T, class Rule>
struct FieldCodec<nav::Checked<T, Rule>> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx) {
        if (auto typeError = FieldCodec<T>::check(j, ctx); !typeError.empty()) return typeError;
        nav::Checked<T, Rule> parsed;
        FieldCodec<T>::apply(parsed.value, j, ctx);
        return Rule::accepts(parsed.value) ? std::string() : std::string(Rule::expected);
    }
    static void apply(nav::Checked<T, Rule>& f, const nlohmann::json& j, const LoadContext& ctx) {
        FieldCodec<T>::apply(f.value, j, ctx);
    }
};

}  // namespace engine
