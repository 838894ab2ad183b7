#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/template_ref.hpp"
#include "engine/value.hpp"

namespace engine {

class GameObject;
class Component;

// What field codecs may ask while a scene or template file is loaded: the check phase runs
// before any object exists (names only), the apply phase after every object of the file has
// been created.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // An object of the file by name or path ("Canvas/Panel", "/Canvas/Panel"), or of the live
    // world when the file has none.
    virtual bool hasObject(std::string_view reference) const = 0;
    virtual GameObject* object(std::string_view reference) const = 0;
    virtual bool hasTemplate(std::string_view name) const = 0;
};

GameObject* resolveObject(const LoadContext& ctx, std::string_view reference);

// Numbers in data files are refused beyond this magnitude: no position, speed or tuning value
// comes near it, and a float stays far from overflow in the arithmetic that follows.
inline constexpr double kLargestDataNumber = 1.0e6;

// A finite JSON number within kLargestDataNumber either side of 0.
bool isSaneNumber(const nlohmann::json& j);
// "WHAT from -1e+06 to 1e+06": what a refusal of a number out of range expects.
std::string saneNumbers(std::string_view what);

// A JSON integer that type I holds.
template <class I>
bool fitsInteger(const nlohmann::json& j) {
    if (j.is_number_unsigned()) return std::in_range<I>(j.get<std::uint64_t>());
    return j.is_number_integer() && std::in_range<I>(j.get<std::int64_t>());
}

// Converts one JSON value to a field of type F. check() returns "" or a description of what
// is wrong; apply() runs only on values that passed check().
template <class F, class Enable = void>
struct FieldCodec;

namespace detail {
std::string expect(bool ok, const char* what);
std::string checkFloats(const nlohmann::json& j, std::size_t n, const char* what);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return detail::expect(j.is_boolean(), "a boolean");
    }
    static void apply(bool& f, const nlohmann::json& j, const LoadContext&) { f = j.get<bool>(); }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_integral_v<F> && !std::is_same_v<F, bool>>> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        if (!j.is_number_integer()) return "an integer";
        if (!fitsInteger<F>(j))
            return "an integer from " + std::to_string(std::numeric_limits<F>::min()) + " to " +
                   std::to_string(std::numeric_limits<F>::max());
        return {};
    }
    static void apply(F& f, const nlohmann::json& j, const LoadContext&) { f = j.get<F>(); }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_enum_v<F>>> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return detail::expect(fitsInteger<int>(j), "an integer");
    }
    static void apply(F& f, const nlohmann::json& j, const LoadContext&) {
        f = static_cast<F>(j.get<int>());
    }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return isSaneNumber(j) ? std::string() : saneNumbers("a number");
    }
    static void apply(F& f, const nlohmann::json& j, const LoadContext&) { f = j.get<F>(); }
};

template <>
struct FieldCodec<std::string> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return detail::expect(j.is_string(), "a string");
    }
    static void apply(std::string& f, const nlohmann::json& j, const LoadContext&) {
        f = j.get<std::string>();
    }
};

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return detail::checkFloats(j, N, "an array of numbers");
    }
    static void apply(glm::vec<N, float, glm::defaultp>& f, const nlohmann::json& j,
                      const LoadContext&) {
        for (int i = 0; i < N; ++i) f[i] = j[static_cast<std::size_t>(i)].get<float>();
    }
};

// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldCodec<glm::quat> {
    static std::string check(const nlohmann::json& j, const LoadContext&) {
        return detail::checkFloats(j, 3, "Euler degrees [x, y, z]");
    }
    static void apply(glm::quat& f, const nlohmann::json& j, const LoadContext&) {
        f = math::euler({j[0].get<float>(), j[1].get<float>(), j[2].get<float>()});
    }
};

template <>
struct FieldCodec<TemplateRef> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx) {
        if (!j.is_string()) return "a template name";
        if (!ctx.hasTemplate(j.get<std::string>()))
            return "an existing template (no template '" + j.get<std::string>() + "')";
        return {};
    }
    static void apply(TemplateRef& f, const nlohmann::json& j, const LoadContext&) {
        f.name = j.get<std::string>();
    }
};

std::string checkObjectReference(const nlohmann::json& j, const LoadContext& ctx);

template <>
struct FieldCodec<Ref<GameObject>> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx) {
        return checkObjectReference(j, ctx);
    }
    static void apply(Ref<GameObject>& f, const nlohmann::json& j, const LoadContext& ctx) {
        f = resolveObject(ctx, j.is_string() ? j.get<std::string>() : std::string());
    }
};

// A component reference names the object; the first component of type T on it is taken.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<!std::is_same_v<T, GameObject>>> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx) {
        return checkObjectReference(j, ctx);
    }
    static void apply(Ref<T>& f, const nlohmann::json& j, const LoadContext& ctx);
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx) {
        if (!j.is_array()) return "an array";
        for (std::size_t i = 0; i < j.size(); ++i)
            if (auto e = FieldCodec<E>::check(j[i], ctx); !e.empty())
                return "[" + std::to_string(i) + "]: " + e;
        return {};
    }
    static void apply(std::vector<E>& f, const nlohmann::json& j, const LoadContext& ctx) {
        f.assign(j.size(), E{});
        for (std::size_t i = 0; i < j.size(); ++i) FieldCodec<E>::apply(f[i], j[i], ctx);
    }
};

// Converts a message argument to a method's parameter type (numbers convert freely).
template <class A>
A valueAs(const Value& v) {
    if (const A* exact = std::get_if<A>(&v)) return *exact;
    if constexpr (std::is_arithmetic_v<A>) {
        if (const int* i = std::get_if<int>(&v)) return static_cast<A>(*i);
        if (const float* f = std::get_if<float>(&v)) return static_cast<A>(*f);
        if (const bool* b = std::get_if<bool>(&v)) return static_cast<A>(*b);
    }
    return A{};
}

}  // namespace engine

#include "engine/game_object.hpp"

namespace engine {
template <class T>
void FieldCodec<Ref<T>, std::enable_if_t<!std::is_same_v<T, GameObject>>>::apply(
    Ref<T>& f, const nlohmann::json& j, const LoadContext& ctx) {
    GameObject* object = resolveObject(ctx, j.is_string() ? j.get<std::string>() : std::string());
    f = object ? object->getComponent<T>() : nullptr;
}
}  // namespace engine
