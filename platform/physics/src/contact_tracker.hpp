#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "physics/contact_event.hpp"
#include "physics/pair_index.hpp"

namespace physics {

// Two colliders found touching after a step.
struct TouchingPair {
    ContactKind kind = ContactKind::Trigger;
    ContactSide a;
    ContactSide b;
    bool stays = true;  // a trigger contact that carries on gets a stay event
};

// Turns the touching pairs of successive steps into begin / stay / end events, and ends the
// contacts of colliders that leave early. Knows nothing of Bullet, so it is tested on its own.
//
// The current pairs are kept in a set looked up by pair, so a step costs one lookup per touching
// pair and a pass over the current ones; only the step's events are put in order.
class ContactTracker {
  public:
    // Diffs this step's touching pairs (any order, duplicates allowed: the first one counts; the
    // list is rewritten with the lower slot as side a) against the last step's, appending the
    // events to `out` ordered by pair. Collisions get no stay events, nor do pairs whose `stays`
    // is false.
    void update(std::vector<TouchingPair>& touching, std::vector<ContactEvent>& out);
    // Ends every current contact of the collider, so the next update does not end them again.
    void endContactsOf(ColliderId collider, std::vector<ContactEvent>& out);
    [[nodiscard]] std::size_t contactCount() const { return current_.size(); }

  private:
    struct Current {
        std::uint64_t key = 0;
        TouchingPair pair;
        std::uint32_t seen = 0;  // the last update that found it touching
    };

    void removeAt(std::size_t i);
    void flushInOrder(std::vector<ContactEvent>& out);

    std::vector<Current> current_;
    PairIndex index_;  // key to its place in current_
    std::uint32_t update_ = 0;
    // This update's events with their pair keys; kept so that a step allocates nothing once the
    // match has run a while.
    std::vector<std::pair<std::uint64_t, ContactEvent>> pending_;
};

}  // namespace physics
