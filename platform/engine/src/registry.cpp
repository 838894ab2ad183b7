/*
 * Looks up registered types, fields and methods, answering nullptr for a miss; a method is found
 * by way of its component's TypeInfo.
 */
#include "engine/registry.hpp"

namespace engine {

// The first match wins, and the pointer leads into fields, so it holds only while that container
// is unchanged.
const FieldInfo* TypeInfo::field(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

// Matches the exact type: a class derived from a registered one needs its own entry.
const TypeInfo* Registry::find(const Component& component) const {
    auto it = byType_.find(typeid(component));
    return it == byType_.end() ? nullptr : it->second;
}

const MethodInfo* Registry::method(const Component& component, std::string_view method) const {
    const TypeInfo* info = find(component);
    if (!info) return nullptr;
    auto it = info->methods.find(std::string(method));
    return it == info->methods.end() ? nullptr : &it->second;
}

}  // namespace engine
