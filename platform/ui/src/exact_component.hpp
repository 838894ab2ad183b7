#pragma once

#include <type_traits>
#include <typeinfo>

#include "engine/game_object.hpp"

namespace ui {

// The first live component of exactly type T. The layout and hit-test passes look up the
// RectTransform, Canvas and CanvasGroup of every element, many times a frame; for these final
// types a type comparison does what a dynamic_cast over every component would, for less.
template <class T>
T* exactComponent(const engine::GameObject& object) {
    static_assert(std::is_final_v<T>, "only a final type is matched exactly");
    for (const auto& owned : object.components()) {
        const engine::Component& component = *owned;
        if (typeid(component) == typeid(T) && !component.isDetached())
            return static_cast<T*>(owned.get());
    }
    return nullptr;
}

}  // namespace ui
