/*
 * Tests the contact tracker against a simple model of the same rules. Each random step builds one
 * list of touching pairs and hands it to both, and on some steps a collider then leaves both
 * early. The events must agree one by one and in order, as must the number of contacts still open.
 * Both trackers keep their contacts from step to step, so they have to receive the same calls in
 * the same order.
 */
#include "contact_tracker.hpp"

#include <map>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace physics {
namespace {

// The lower index goes in the high half, so (10, 3) and (3, 10) share a key and keys sort by lower
// index, then higher. The kind isn't part of it: a pair that turns from trigger to collision
// remains the same contact.
std::uint64_t keyOf(const TouchingPair& p) {
    const std::uint64_t lo = std::min(p.a.collider.index, p.b.collider.index);
    const std::uint64_t hi = std::max(p.a.collider.index, p.b.collider.index);
    return (lo << 32) | hi;
}

// Events name the collider with the lower index as `a`, whichever side the input put first.
TouchingPair lowerFirst(TouchingPair p) {
    if (p.b.collider.index < p.a.collider.index) std::swap(p.a, p.b);
    return p;
}

// The tracker's rules written as plainly as possible: the pairs of two steps as ordered maps,
// walked side by side.
class ModelTracker {
  public:
    void update(const std::vector<TouchingPair>& touching, std::vector<ContactEvent>& out) {
        std::map<std::uint64_t, TouchingPair> now;
        // emplace ignores a key already present, so a pair listed twice counts once.
        for (const TouchingPair& p : touching) now.emplace(keyOf(p), lowerFirst(p));
        std::map<std::uint64_t, int> keys;  // 1: was, 2: is, 3: both
        for (const auto& [key, p] : current_) keys[key] |= 1;
        for (const auto& [key, p] : now) keys[key] |= 2;
        // Walking the keys in order mixes the phases: an End may come between two Begins. End
        // reports the data stored at the previous step, Begin and Stay the data of this one. A
        // pair in both steps gives Stay only if it is now a trigger that asks for it, otherwise
        // nothing.
        for (const auto& [key, where] : keys) {
            if (where == 1) out.push_back(eventOf(current_.at(key), ContactPhase::End));
            if (where == 2) out.push_back(eventOf(now.at(key), ContactPhase::Begin));
            const TouchingPair* p = where == 3 ? &now.at(key) : nullptr;
            if (p && p->kind == ContactKind::Trigger && p->stays)
                out.push_back(eventOf(*p, ContactPhase::Stay));
        }
        // Pairs that carried on are replaced too, so a later End reports their latest user data
        // and kind.
        current_ = std::move(now);
    }

    // The contacts end in key order and are forgotten at once, so the next update doesn't end them
    // again. A pair that is still touching then begins anew.
    void endContactsOf(ColliderId collider, std::vector<ContactEvent>& out) {
        for (auto it = current_.begin(); it != current_.end();) {
            const bool ends =
                it->second.a.collider == collider || it->second.b.collider == collider;
            if (ends) out.push_back(eventOf(it->second, ContactPhase::End));
            it = ends ? current_.erase(it) : std::next(it);
        }
    }

    [[nodiscard]] std::size_t contactCount() const { return current_.size(); }

  private:
    static ContactEvent eventOf(const TouchingPair& p, ContactPhase phase) {
        return ContactEvent{p.kind, phase, p.a, p.b};
    }
    std::map<std::uint64_t, TouchingPair> current_;
};

bool sameEvent(const ContactEvent& x, const ContactEvent& y) {
    return x.kind == y.kind && x.phase == y.phase && x.a.collider == y.a.collider &&
           x.b.collider == y.b.collider && x.a.userData == y.a.userData &&
           x.b.userData == y.b.userData;
}

ContactSide sideOf(std::uint32_t index, std::uint64_t userData) {
    ContactSide side;
    side.collider = ColliderId{index, 1};
    side.userData = userData;
    return side;
}

// Random steps over up to 1,200 pairs (enough to make the pair set grow and remove from long
// probe runs): duplicates, either side first, changing stays and kinds, colliders leaving
// early. The events must be the model's, in the model's order.
TEST(ContactTracker, GivesTheEventsOfAPlainDiffInPairOrder) {
    std::mt19937 rng(11);
    ContactTracker tracker;
    ModelTracker model;
    constexpr std::uint32_t kColliders = 50;
    for (int step = 0; step < 400; ++step) {
        // Climbs from 1 to 40 and starts over. At 40 all 1,225 pairs touch, and at the next step
        // about one in 40 does, so most contacts end together.
        const int density = 1 + step % 40;  // how many of the candidate pairs touch, out of 40
        std::vector<TouchingPair> touching;
        for (std::uint32_t i = 0; i < kColliders; ++i) {
            for (std::uint32_t j = i + 1; j < kColliders; ++j) {
                if (static_cast<int>(rng() % 40) >= density) continue;
                TouchingPair p;
                p.kind = rng() % 4 == 0 ? ContactKind::Collision : ContactKind::Trigger;
                // Indices run 3, 10, 17 and so on up to 346, leaving gaps between colliders.
                p.a = sideOf(i * 7 + 3, rng() % 3);
                p.b = sideOf(j * 7 + 3, rng() % 3);
                p.stays = rng() % 3 != 0;
                if (rng() % 2 == 0) std::swap(p.a, p.b);
                touching.push_back(p);
                // The duplicate is an exact copy of an entry, so it makes no difference which of
                // the two the shuffle puts first.
                if (rng() % 10 == 0) touching.push_back(touching[rng() % touching.size()]);
            }
        }
        std::shuffle(touching.begin(), touching.end(), rng);
        std::vector<ContactEvent> got;
        std::vector<ContactEvent> want;
        model.update(touching, want);
        tracker.update(touching, got);
        if (step % 7 == 3) {
            // Drawn by the same formula as the indices above, so it names one of the 50 colliders,
            // though perhaps one without contacts. Its events follow those of the update in the
            // same lists.
            const ColliderId leaving{static_cast<std::uint32_t>(rng() % kColliders) * 7 + 3, 1};
            model.endContactsOf(leaving, want);
            tracker.endContactsOf(leaving, got);
        }
        // Must stop the test on a mismatch, since the loop below indexes both lists by the length
        // of one.
        ASSERT_EQ(got.size(), want.size()) << "step " << step;
        for (std::size_t k = 0; k < got.size(); ++k)
            ASSERT_TRUE(sameEvent(got[k], want[k])) << "step " << step << ", event " << k;
        ASSERT_EQ(tracker.contactCount(), model.contactCount()) << "step " << step;
    }
}

}  // namespace
}  // namespace physics
