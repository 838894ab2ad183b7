/*
 * Finds a component's RPC methods by its type and then by name, with null when either is unknown.
 */
#include "netsync/rpc_table.hpp"

namespace netsync {

const std::unordered_map<std::string, RpcTable::Entry>* RpcTable::methodsOf(
    const engine::Component& component) const {
    // typeid of a reference gives the object's actual type, so methods entered for a base class
    // are not found for a derived component.
    auto it = types_.find(typeid(component));
    return it == types_.end() ? nullptr : &it->second;
}

const RpcTable::Entry* RpcTable::find(const engine::Component& component,
                                      std::string_view method) const {
    const auto* methods = methodsOf(component);
    if (!methods) return nullptr;
    auto it = methods->find(std::string(method));
    return it == methods->end() ? nullptr : &it->second;
}

}  // namespace netsync
