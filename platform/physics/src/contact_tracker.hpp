#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "physics/contact_event.hpp"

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
class ContactTracker {
  public:
    // Diffs this step's touching pairs (any order, duplicates allowed; the list is reordered)
    // against the last step's, appending the events to `out`. Collisions get no stay events, nor
    // do pairs whose `stays` is false.
    void update(std::vector<TouchingPair>& touching, std::vector<ContactEvent>& out);
    // Ends every current contact of the collider, so the next update does not end them again.
    void endContactsOf(ColliderId collider, std::vector<ContactEvent>& out);
    [[nodiscard]] std::size_t contactCount() const { return current_.size(); }

  private:
    std::vector<TouchingPair> current_;  // ordered by their keys, the lower slot as side a
    std::vector<std::uint64_t> keys_;    // one per current pair
    // Scratch of update, kept so that a step allocates nothing once the match has run a while.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order_;
    std::vector<TouchingPair> next_;
    std::vector<std::uint64_t> nextKeys_;
};

}  // namespace physics
