#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/component.hpp"
#include "engine/field_codec.hpp"
#include "engine/value.hpp"

namespace engine {

// One data field of a component type: checks a JSON value before anything is created and
// applies it to a fresh component afterwards.
struct FieldInfo {
    std::string name;
    std::function<std::string(const nlohmann::json&, const LoadContext&)> check;  // "" when fine
    std::function<void(Component&, const nlohmann::json&, const LoadContext&)> apply;
};

// A method callable by name (scene buttons, animation events, delayed calls, messages).
using MethodInfo = std::function<void(Component&, const Value&)>;

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, MethodInfo> methods;
    const FieldInfo* field(std::string_view fieldName) const;
};

// The component types a device knows by name. Engine modules and the game add their types
// once, at device set-up:
//   registry.add<Spinner>("Spinner").field("speed", &Spinner::speed).method("Spin",
//   &Spinner::spin);
class Registry {
  public:
    template <class T>
    class Builder {
      public:
        explicit Builder(TypeInfo& info) : info_(info) {}
        template <class F>
        Builder& field(std::string name, F T::*member);
        Builder& method(std::string name, void (T::*fn)());
        template <class A>
        Builder& method(std::string name, void (T::*fn)(A));

      private:
        TypeInfo& info_;
    };

    template <class T>
    Builder<T> add(std::string name);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(const Component& component) const;
    // Looks up `method` for the component's type; nullptr when it has none.
    const MethodInfo* method(const Component& component, std::string_view method) const;

  private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// ---- implementation

template <class T>
Registry::Builder<T> Registry::add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info->create = [] {
            auto component = std::make_unique<T>();
            component->setHandlesTriggerStay(kHandlesTriggerStay<T>);
            component->setFrameSteps(kFrameSteps<T>);
            return std::unique_ptr<Component>(std::move(component));
        };
    TypeInfo& ref = *info;
    byName_[name] = &ref;
    byType_[typeid(T)] = &ref;
    types_.push_back(std::move(info));
    return Builder<T>(ref);
}

template <class T>
template <class F>
Registry::Builder<T>& Registry::Builder<T>::field(std::string name, F T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.check = [](const nlohmann::json& j, const LoadContext& ctx) {
        return FieldCodec<F>::check(j, ctx);
    };
    f.apply = [member](Component& c, const nlohmann::json& j, const LoadContext& ctx) {
        FieldCodec<F>::apply(static_cast<T&>(c).*member, j, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
}

template <class T>
Registry::Builder<T>& Registry::Builder<T>::method(std::string name, void (T::*fn)()) {
    info_.methods[std::move(name)] = [fn](Component& c, const Value&) {
        (static_cast<T&>(c).*fn)();
    };
    return *this;
}

template <class T>
template <class A>
Registry::Builder<T>& Registry::Builder<T>::method(std::string name, void (T::*fn)(A)) {
    using Arg = std::decay_t<A>;
    info_.methods[std::move(name)] = [fn](Component& c, const Value& v) {
        (static_cast<T&>(c).*fn)(valueAs<Arg>(v));
    };
    return *this;
}

}  // namespace engine
