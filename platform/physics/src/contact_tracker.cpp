/*
 * Diffs each step's touching pairs against a remembered set and reports what changed as events.
 * update() stamps the pairs it is given with a fresh counter value, and a pair left with an older
 * stamp has ended; endContactsOf() ends contacts early, by collider. Both queue their events in
 * pending_ and finish through flushInOrder(), which sorts and empties it. The set is a dense
 * vector plus an index from pair key to position, and the two must change together.
 */
#include "contact_tracker.hpp"

#include <algorithm>
#include <utility>

namespace physics {
namespace {

// One number per unordered pair of live colliders, ordered by the lower slot first. Slot
// indices suffice: a collider's contacts end before its slot can be reused.
std::uint64_t pairKey(const TouchingPair& p) {
    // Slots 3 and 7 give 0x300000007. The sides must be ordered first, or 7 and 3 would make a
    // second key for the same contact.
    return (std::uint64_t{p.a.collider.index} << 32) | p.b.collider.index;
}

void orderSides(TouchingPair& p) {
    if (p.b.collider.index < p.a.collider.index) std::swap(p.a, p.b);
}

ContactEvent eventOf(const TouchingPair& p, ContactPhase phase) {
    return ContactEvent{p.kind, phase, p.a, p.b};
}

bool involves(const TouchingPair& p, ColliderId collider) {
    return p.a.collider == collider || p.b.collider == collider;
}

}  // namespace

void ContactTracker::update(std::vector<TouchingPair>& touching, std::vector<ContactEvent>& out) {
    ++update_;
    for (TouchingPair& p : touching) {
        orderSides(p);
        const std::uint64_t key = pairKey(p);
        const std::uint32_t at = index_.find(key);
        if (at == PairIndex::kAbsent) {
            index_.insert(key, static_cast<std::uint32_t>(current_.size()));
            current_.push_back({key, p, update_});
            pending_.emplace_back(key, eventOf(p, ContactPhase::Begin));
            continue;
        }
        Current& c = current_[at];
        // A pair first inserted by this very update carries the stamp too, so its repeat gives no
        // stay event.
        if (c.seen == update_) continue;  // a duplicate
        // Refreshed so that a later end event carries the sides as last seen.
        c.pair = p;
        c.seen = update_;
        if (p.kind == ContactKind::Trigger && p.stays) {
            pending_.emplace_back(key, eventOf(p, ContactPhase::Stay));
        }
    }
    for (std::size_t i = 0; i < current_.size();) {
        if (current_[i].seen == update_) {
            ++i;
            continue;
        }
        pending_.emplace_back(current_[i].key, eventOf(current_[i].pair, ContactPhase::End));
        // No ++i here: the last entry has moved into this place and still needs its own check.
        removeAt(i);
    }
    flushInOrder(out);
}

void ContactTracker::endContactsOf(ColliderId collider, std::vector<ContactEvent>& out) {
    for (std::size_t i = 0; i < current_.size();) {
        if (!involves(current_[i].pair, collider)) {
            ++i;
            continue;
        }
        pending_.emplace_back(current_[i].key, eventOf(current_[i].pair, ContactPhase::End));
        removeAt(i);
    }
    flushInOrder(out);
}

void ContactTracker::removeAt(std::size_t i) {
    // Must come before the entry is overwritten, since the key is read from it.
    index_.erase(current_[i].key);
    if (i + 1 != current_.size()) {
        current_[i] = current_.back();
        index_.assign(current_[i].key, static_cast<std::uint32_t>(i));
    }
    current_.pop_back();
}

// Each pair has at most one event per update, so ordering by key alone is a total order.
void ContactTracker::flushInOrder(std::vector<ContactEvent>& out) {
    std::sort(pending_.begin(), pending_.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [key, event] : pending_) out.push_back(event);
    pending_.clear();
}

}  // namespace physics
