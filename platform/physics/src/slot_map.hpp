#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "physics/ids.hpp"

namespace physics {

// Storage behind generational ids: a removed value's slot is reused with a new generation, so
// old ids read as gone. Slots live in a growing vector: hold ids, not pointers, across inserts.
template <class T, class Tag>
class SlotMap {
  public:
    using Key = Id<Tag>;

    Key insert(T value) {
        std::uint32_t index = 0;
        if (free_.empty()) {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        } else {
            index = free_.back();
            free_.pop_back();
        }
        Slot& slot = slots_[index];
        slot.value.emplace(std::move(value));
        return Key{index, slot.generation};
    }

    [[nodiscard]] bool contains(Key key) const {
        return key.index < slots_.size() && slots_[key.index].generation == key.generation &&
               slots_[key.index].value.has_value();
    }

    // Null for a gone, null or out-of-range key.
    [[nodiscard]] T* find(Key key) { return contains(key) ? &*slots_[key.index].value : nullptr; }
    [[nodiscard]] const T* find(Key key) const {
        return contains(key) ? &*slots_[key.index].value : nullptr;
    }

    // The live key of a slot index, or a null key.
    [[nodiscard]] Key keyAt(std::uint32_t index) const {
        if (index >= slots_.size() || !slots_[index].value) return Key{};
        return Key{index, slots_[index].generation};
    }

    bool erase(Key key) {
        if (!contains(key)) return false;
        Slot& slot = slots_[key.index];
        slot.value.reset();
        slot.generation = nextGeneration(slot.generation);
        free_.push_back(key.index);
        return true;
    }

    template <class F>
    void forEach(F&& visit) {
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].value) visit(Key{i, slots_[i].generation}, *slots_[i].value);
        }
    }

  private:
    struct Slot {
        std::optional<T> value;
        std::uint32_t generation = 1;
    };

    static std::uint32_t nextGeneration(std::uint32_t g) { return g == UINT32_MAX ? 1 : g + 1; }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace physics
