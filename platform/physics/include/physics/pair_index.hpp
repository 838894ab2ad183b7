#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace physics {

// Maps pair keys to small indices by open addressing (linear probing, deletion by shifting the
// run back), so that looking a pair up, adding and removing it allocate nothing once the table
// has grown to the number of pairs a match keeps touching.
class PairIndex {
  public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;

    [[nodiscard]] std::uint32_t find(std::uint64_t key) const;
    // The key must be absent.
    void insert(std::uint64_t key, std::uint32_t value);
    // The key must be present.
    void assign(std::uint64_t key, std::uint32_t value);
    void erase(std::uint64_t key);
    [[nodiscard]] std::size_t size() const { return count_; }
    [[nodiscard]] bool contains(std::uint64_t key) const { return find(key) != kAbsent; }

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t value = kAbsent;  // kAbsent marks an empty slot
    };

    [[nodiscard]] std::size_t home(std::uint64_t key) const;
    [[nodiscard]] std::size_t slotOf(std::uint64_t key) const;  // its slot, or an empty one
    void grow();

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace physics
