#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <LinearMath/btVector3.h>

#include "pair_filter.hpp"

class btCollisionObject;

namespace physics {

// The triggers that touch other triggers only (sensors: a crowd's trigger spheres, moved every
// step) are kept out of Bullet's broadphase, whose tree they would re-sort and whose pair cache
// they would fill every step. Their overlaps are found here instead, on a uniform grid of
// columns over the ground plane rebuilt at every step: every trigger of the world is a member,
// so that the sensors find all they can touch, and only pairs with a sensor on one side are
// reported (the others are Bullet's). A member that touches one partner only is tested against
// that one alone and stays out of the columns.
class TriggerGrid {
  public:
    // Columns this wide (and deep): a minion's sphere spans one to four, so that a crowd's
    // columns hold few each.
    static constexpr float kCellSize = 1.0f;
    // A member spanning more columns than this (a fighter's touch volume) is tested against
    // every sensor instead: in the columns it would meet everything near it many times over.
    static constexpr int kMostCells = 9;

    // `sensor`: found here only. The tag records the member's place, for removal.
    void add(const btCollisionObject& object, ObjectTag& tag, bool sensor);
    void remove(ObjectTag& tag);
    [[nodiscard]] static bool holds(const ObjectTag& tag) { return tag.gridSlot >= 0; }

    // The tag of a collider, or null for one gone.
    using FindTag = std::function<const ObjectTag*(ColliderId)>;

    // Every pair with a sensor on one side whose bounds overlap at the objects' current
    // placements, and every pair of a member with its only partner, once each, into `out`
    // (emptied first).
    void nearPairs(const FindTag& findTag, std::vector<ObjectPair>& out);

    // The sensors, which nothing else in the world can find, for the queries.
    template <class Visit>
    void forEachSensor(const Visit& visit) const {
        for (const Member& m : members_)
            if (m.sensor) visit(*m.object);
    }

  private:
    struct Member {
        const btCollisionObject* object;
        ObjectTag* tag;
        bool sensor;
    };
    struct Bounds {
        btVector3 lo;
        btVector3 hi;
    };
    // Column indices, inclusive.
    struct Span {
        int x0;
        int z0;
        int x1;
        int z1;
        [[nodiscard]] int cells() const { return (x1 - x0 + 1) * (z1 - z0 + 1); }
    };
    struct Entry {
        std::uint32_t member;
        int x;
        int z;
        bool sensor;
        ContactGroups groups;
    };

    void measure();
    void sortIntoBuckets();
    [[nodiscard]] std::uint32_t bucketOf(int x, int z) const;
    void pairsInBucket(std::uint32_t b, std::vector<ObjectPair>& out) const;
    void pairsOfLarge(std::uint32_t large, std::vector<ObjectPair>& out) const;
    void pairOfPinned(std::uint32_t pinned, const FindTag& findTag,
                      std::vector<ObjectPair>& out) const;
    [[nodiscard]] bool inColumns(std::uint32_t member) const;
    void meet(const Entry& e, const Entry& f, std::vector<ObjectPair>& out) const;
    [[nodiscard]] bool overlap(std::uint32_t a, std::uint32_t b) const;
    void emit(std::uint32_t a, std::uint32_t b, std::vector<ObjectPair>& out) const;

    std::vector<Member> members_;
    // Rebuilt every step, kept for their storage.
    std::vector<Bounds> bounds_;
    std::vector<Span> spans_;
    std::vector<std::uint32_t> large_;   // members spanning more than kMostCells
    std::vector<std::uint32_t> pinned_;  // members with one partner only
    std::vector<std::uint32_t> sensors_;
    std::vector<std::uint32_t> starts_;  // bucket b's entries are [starts_[b], starts_[b + 1])
    std::vector<Entry> entries_;
    std::uint32_t bucketMask_ = 0;
};

}  // namespace physics
