#pragma once

#include <string>
#include "arena/singleton.hpp"

#include "engine/registry.hpp"

// Registers a singleton component type with its "dontDestroy" data field (declared on the
// base, so its member pointer is converted to one of T for the registry).
template <class T>
engine::Registry::Builder<T> addSingleton(engine::Registry& registry, std::string name) {
    bool T::*keep = &T::dontDestroy;
    return registry.add<T>(std::move(name)).field("dontDestroy", keep);
}
