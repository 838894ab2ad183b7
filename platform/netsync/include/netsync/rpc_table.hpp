#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "net/value.hpp"

namespace netsync {

// The methods each component type offers as RPCs, with signatures deduced from the member
// functions:  rpcs.add<Fighter>("hitPlayerRPC", &Fighter::hitPlayerRPC);
// Only methods in this table can be called over the network.
class RpcTable {
  public:
    struct Entry {
        net::RpcSignature signature;
        std::function<void(engine::Component&, std::span<const net::Value>)> call;
    };

    template <class T, class... A>
    void add(std::string name, void (T::*method)(A...));

    // The entry for `method` on the component's type, or nullptr.
    const Entry* find(const engine::Component& component, std::string_view method) const;
    // Every RPC of the component's type.
    const std::unordered_map<std::string, Entry>* methodsOf(
        const engine::Component& component) const;

  private:
    std::unordered_map<std::type_index, std::unordered_map<std::string, Entry>> types_;
};

namespace detail {
template <class A>
constexpr net::ValueType valueTypeOf() {
    using T = std::decay_t<A>;
    if constexpr (std::is_same_v<T, std::int32_t>)
        return net::ValueType::Int;
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return net::ValueType::Byte;
    else if constexpr (std::is_same_v<T, bool>)
        return net::ValueType::Bool;
    else if constexpr (std::is_same_v<T, float>)
        return net::ValueType::Float;
    else if constexpr (std::is_same_v<T, std::string>)
        return net::ValueType::String;
    else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>)
        return net::ValueType::IntArray;
    else if constexpr (std::is_same_v<T, glm::vec3>)
        return net::ValueType::Vector3;
    else if constexpr (std::is_same_v<T, glm::quat>)
        return net::ValueType::Quaternion;
    else
        static_assert(sizeof(T) == 0, "not a type the network carries");
}
}  // namespace detail

template <class T, class... A>
void RpcTable::add(std::string name, void (T::*method)(A...)) {
    Entry entry;
    entry.signature = {detail::valueTypeOf<A>()...};
    entry.call = [method](engine::Component& c, std::span<const net::Value> args) {
        // The client checked the arguments against the signature before dispatch.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (static_cast<T&>(c).*method)(std::get<std::decay_t<A>>(args[I])...);
        }
        (std::index_sequence_for<A...>{});
    };
    types_[typeid(T)][std::move(name)] = std::move(entry);
}

}  // namespace netsync
