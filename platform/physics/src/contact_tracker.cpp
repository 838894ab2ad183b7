#include "contact_tracker.hpp"

#include <algorithm>
#include <utility>

namespace physics {
namespace {

// One number per unordered pair of live colliders, ordered by the lower slot first. Slot
// indices suffice: a collider's contacts end before its slot can be reused.
std::uint64_t pairKey(const TouchingPair& p) {
    return (std::uint64_t{p.a.collider.index} << 32) | p.b.collider.index;
}

void orderSides(TouchingPair& p) {
    if (p.b.collider.index < p.a.collider.index) std::swap(p.a, p.b);
}

ContactEvent eventOf(const TouchingPair& p, ContactPhase phase) {
    return ContactEvent{p.kind, phase, p.a, p.b};
}

}  // namespace

void ContactTracker::update(std::vector<TouchingPair>& touching, std::vector<ContactEvent>& out) {
    // Sorting small keys and gathering the pairs once is far cheaper than sorting the pairs.
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& order = order_;
    order.clear();
    for (std::size_t i = 0; i < touching.size(); ++i) {
        orderSides(touching[i]);
        order.emplace_back(pairKey(touching[i]), static_cast<std::uint32_t>(i));
    }
    std::sort(order.begin(), order.end());
    std::vector<TouchingPair>& now = next_;
    std::vector<std::uint64_t>& nowKeys = nextKeys_;
    now.clear();
    nowKeys.clear();
    for (const auto& [key, index] : order) {
        if (!nowKeys.empty() && nowKeys.back() == key) continue;  // duplicates
        now.push_back(touching[index]);
        nowKeys.push_back(key);
    }

    std::size_t was = 0;
    std::size_t is = 0;
    while (was < current_.size() || is < now.size()) {
        if (is == now.size() || (was < current_.size() && keys_[was] < nowKeys[is])) {
            out.push_back(eventOf(current_[was++], ContactPhase::End));
        } else if (was == current_.size() || nowKeys[is] < keys_[was]) {
            out.push_back(eventOf(now[is++], ContactPhase::Begin));
        } else {
            if (now[is].kind == ContactKind::Trigger && now[is].stays) {
                out.push_back(eventOf(now[is], ContactPhase::Stay));
            }
            ++was;
            ++is;
        }
    }
    current_.swap(now);
    keys_.swap(nowKeys);
}

void ContactTracker::endContactsOf(ColliderId collider, std::vector<ContactEvent>& out) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < current_.size(); ++i) {
        const TouchingPair& p = current_[i];
        if (p.a.collider == collider || p.b.collider == collider) {
            out.push_back(eventOf(p, ContactPhase::End));
            continue;
        }
        current_[kept] = current_[i];
        keys_[kept] = keys_[i];
        ++kept;
    }
    current_.resize(kept);
    keys_.resize(kept);
}

}  // namespace physics
