#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "engine/game_object.hpp"
#include "engine/ref.hpp"
#include "engine/value.hpp"

namespace ui {

// A call of a named method written in scene data, e.g.
//   {"target": "GameManager", "method": "LeaveRoom"}
// The method is called on the first component of the target object whose type registered
// it, with the control's own value (a toggle's state, a slider's value, a field's text), or
// with "argument" when the data gives one.
struct Binding {
    engine::Ref<engine::GameObject> target;
    std::string method;
    std::optional<engine::Value> argument;
};

// Calls one binding; a target that is gone or has no such method costs a log line naming
// `source` (the control's object).
void callBinding(const Binding& binding, const engine::Value& value,
                 const engine::GameObject& source);
// True when the binding's target is there and one of its components registered the method.
bool isBound(const Binding& binding);
void reportIfUnbound(const Binding& binding, const engine::GameObject& source);

// A control's event: listeners added by code, then the bindings from scene data, called in
// that order. A listener may add or remove listeners while the event runs; the change applies
// from the next call.
template <class... Args>
class UiEvent {
    static_assert(sizeof...(Args) <= 1, "a control event carries at most one value");

  public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for removeListener.
    int addListener(Listener listener) {
        listeners_.emplace_back(nextId_, std::move(listener));
        return nextId_++;
    }
    void removeListener(int id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }
    // Removes the code listeners; the bindings of the scene data stay, as engines do.
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    // Runs the event on behalf of the control `owner`. Both lists are copied first: a
    // handler may change them, or free the control (a scene switch outside a frame frees at
    // once), in which case the remaining bindings are skipped.
    void invoke(const engine::Component& owner, Args... args) const {
        const auto listeners = listeners_;
        const auto calls = bindings;
        const engine::Ref<const engine::GameObject> source(owner.gameObject());
        for (const auto& entry : listeners) entry.second(args...);
        const engine::Value value{args...};
        for (const Binding& binding : calls) {
            const engine::GameObject* from = source.get();
            if (!from) return;
            callBinding(binding, value, *from);
        }
    }

    // Logs an error for each binding whose target has no component with its method, so that
    // a misspelt name in scene data shows when the control wakes rather than on first use.
    void reportUnboundMethods(const engine::Component& owner) const {
        for (const Binding& binding : bindings) reportIfUnbound(binding, owner.gameObject());
    }

    std::vector<Binding> bindings;  // from scene data

  private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace ui
