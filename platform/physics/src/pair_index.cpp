#include "physics/pair_index.hpp"

#include <utility>

namespace physics {
namespace {

constexpr std::size_t kFirstSize = 256;  // a power of two, as every later size

// Keys put the two slot indices in the halves: mixing spreads neighbouring pairs apart.
std::uint64_t mixed(std::uint64_t key) {
    key ^= key >> 31;
    key *= 0x9e3779b97f4a7c15ULL;
    return key ^ (key >> 29);
}

}  // namespace

std::size_t PairIndex::home(std::uint64_t key) const {
    return static_cast<std::size_t>(mixed(key)) & (slots_.size() - 1);
}

std::size_t PairIndex::slotOf(std::uint64_t key) const {
    std::size_t i = home(key);
    while (slots_[i].value != kAbsent && slots_[i].key != key) i = (i + 1) & (slots_.size() - 1);
    return i;
}

std::uint32_t PairIndex::find(std::uint64_t key) const {
    return slots_.empty() ? kAbsent : slots_[slotOf(key)].value;
}

void PairIndex::insert(std::uint64_t key, std::uint32_t value) {
    // At most half full, so that probe runs stay short.
    if (2 * (count_ + 1) > slots_.size()) grow();
    slots_[slotOf(key)] = Slot{key, value};
    ++count_;
}

void PairIndex::assign(std::uint64_t key, std::uint32_t value) {
    slots_[slotOf(key)].value = value;
}

void PairIndex::erase(std::uint64_t key) {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = slotOf(key);
    if (slots_[hole].value == kAbsent) return;
    --count_;
    // Move back every later entry of the run that may live in the hole, so that no lookup
    // stops at it early.
    for (std::size_t next = (hole + 1) & mask; slots_[next].value != kAbsent;
         next = (next + 1) & mask) {
        const std::size_t want = home(slots_[next].key);
        const bool reachesHole = ((next - want) & mask) >= ((next - hole) & mask);
        if (!reachesHole) continue;
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = Slot{};
}

void PairIndex::grow() {
    const std::size_t size = slots_.empty() ? kFirstSize : 2 * slots_.size();
    const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    count_ = 0;
    for (const Slot& s : old) {
        if (s.value != kAbsent) insert(s.key, s.value);
    }
}

}  // namespace physics
