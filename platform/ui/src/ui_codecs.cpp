/*
 * Checks and reads the binding of a control event: a target object, a method name and an optional
 * fixed argument. checkBinding returns an empty string for valid data and otherwise says what was
 * expected; applyBinding relies on that check having passed.
 */
#include "ui_codecs.hpp"

namespace ui::detail {
namespace {

bool isPlainValue(const nlohmann::json& j) {
    // Integers are decided here alone, since toValue reads them as int; one too large is refused
    // rather than passed on as a float.
    if (j.is_number_integer()) return engine::fitsInteger<int>(j);
    return j.is_boolean() || engine::isSaneNumber(j) || j.is_string();
}

engine::Value toValue(const nlohmann::json& j) {
    if (j.is_boolean()) return j.get<bool>();
    // Must come before is_number, which is also true for integers and would turn them into floats.
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return j.get<float>();
    return j.get<std::string>();
}

bool hasName(const nlohmann::json& j, const char* key) {
    return j.contains(key) && j.at(key).is_string() &&
           !j.at(key).get_ref<const std::string&>().empty();
}

}  // namespace

std::string checkBinding(const nlohmann::json& j, const engine::LoadContext& ctx) {
    if (!j.is_object()) return R"(a binding {"target": object, "method": name})";
    // Unknown keys are refused, so a misspelt "argument" is reported instead of being silently
    // left out.
    for (const auto& [key, value] : j.items())
        if (key != "target" && key != "method" && key != "argument")
            return "a binding (unknown key '" + key + "')";
    if (!hasName(j, "target")) return "a binding with a target object";
    if (auto error = engine::checkObjectReference(j.at("target"), ctx); !error.empty())
        return "target: " + error;
    if (!hasName(j, "method")) return "a binding with a method name";
    if (j.contains("argument") && !isPlainValue(j.at("argument")))
        return "argument: a boolean, a number or a string";
    return {};
}

void applyBinding(Binding& binding, const nlohmann::json& j, const engine::LoadContext& ctx) {
    binding.target = engine::resolveObject(ctx, j.at("target").get<std::string>());
    binding.method = j.at("method").get<std::string>();
    // Without the key the binding's argument is not touched; callBinding passes the event's own
    // value when there is none.
    if (j.contains("argument")) binding.argument = toValue(j.at("argument"));
}

}  // namespace ui::detail
