#include "trigger_grid.hpp"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

namespace physics {
namespace {

// Surfaces that just meet count as touching, so bounds that just meet must overlap.
constexpr btScalar kBoundsSlack = btScalar(1e-4);

constexpr btScalar kPerCell = btScalar(1) / TriggerGrid::kCellSize;

// floor() without the library call it costs where the compiler may not use SSE4.1.
int column(btScalar coordinate) {
    const btScalar scaled = coordinate * kPerCell;
    const int truncated = static_cast<int>(scaled);
    return truncated - (scaled < static_cast<btScalar>(truncated) ? 1 : 0);
}

std::uint32_t roundUpToPowerOfTwo(std::uint32_t n) {
    std::uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

void TriggerGrid::add(const btCollisionObject& object, ObjectTag& tag, bool sensor) {
    tag.gridSlot = static_cast<int>(members_.size());
    members_.push_back({&object, &tag, sensor});
}

void TriggerGrid::remove(ObjectTag& tag) {
    const auto slot = static_cast<std::size_t>(tag.gridSlot);
    tag.gridSlot = -1;
    if (slot + 1 != members_.size()) {
        members_[slot] = members_.back();
        members_[slot].tag->gridSlot = static_cast<int>(slot);
    }
    members_.pop_back();
}

void TriggerGrid::nearPairs(const FindTag& findTag, std::vector<ObjectPair>& out) {
    out.clear();
    measure();
    sortIntoBuckets();
    for (std::uint32_t b = 0; b <= bucketMask_; ++b) pairsInBucket(b, out);
    for (const std::uint32_t large : large_) pairsOfLarge(large, out);
    for (const std::uint32_t pinned : pinned_) pairOfPinned(pinned, findTag, out);
}

bool TriggerGrid::inColumns(std::uint32_t member) const {
    return !members_[member].tag->exclusive && spans_[member].cells() <= kMostCells;
}

void TriggerGrid::measure() {
    bounds_.resize(members_.size());
    spans_.resize(members_.size());
    large_.clear();
    pinned_.clear();
    sensors_.clear();
    for (std::size_t i = 0; i < members_.size(); ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        if (members_[i].tag->exclusive) {
            // Met only through its partner, without bounds of its own.
            pinned_.push_back(index);
            spans_[i] = {0, 0, -1, -1};
            continue;
        }
        if (members_[i].sensor) sensors_.push_back(index);
        const btCollisionObject& object = *members_[i].object;
        Bounds& b = bounds_[i];
        object.getCollisionShape()->getAabb(object.getWorldTransform(), b.lo, b.hi);
        const btVector3 slack(kBoundsSlack, kBoundsSlack, kBoundsSlack);
        b.lo -= slack;
        b.hi += slack;
        spans_[i] = {column(b.lo.x()), column(b.lo.z()), column(b.hi.x()), column(b.hi.z())};
        if (spans_[i].cells() > kMostCells) large_.push_back(index);
    }
}

// A counting sort of the members' columns into hashed buckets: two passes, no allocation once
// the vectors have grown.
void TriggerGrid::sortIntoBuckets() {
    std::size_t entryCount = 0;
    for (std::uint32_t i = 0; i < spans_.size(); ++i)
        if (inColumns(i)) entryCount += static_cast<std::size_t>(spans_[i].cells());
    const std::uint32_t buckets =
        roundUpToPowerOfTwo(std::max<std::uint32_t>(16, static_cast<std::uint32_t>(entryCount)));
    bucketMask_ = buckets - 1;
    starts_.assign(buckets + 1, 0);
    const auto eachCell = [&](const auto& visit) {
        for (std::uint32_t i = 0; i < spans_.size(); ++i) {
            if (!inColumns(i)) continue;
            const Span& s = spans_[i];
            for (int x = s.x0; x <= s.x1; ++x)
                for (int z = s.z0; z <= s.z1; ++z) visit(i, x, z);
        }
    };
    eachCell([&](std::uint32_t, int x, int z) { ++starts_[bucketOf(x, z) + 1]; });
    for (std::uint32_t b = 0; b < buckets; ++b) starts_[b + 1] += starts_[b];
    entries_.resize(entryCount);
    // Fill from each bucket's end down, so that starts_ ends up at each bucket's start.
    for (std::uint32_t b = 0; b < buckets; ++b) starts_[b] = starts_[b + 1];
    eachCell([&](std::uint32_t i, int x, int z) {
        entries_[--starts_[bucketOf(x, z)]] = {i, x, z, members_[i].sensor,
                                               members_[i].tag->groups};
    });
}

std::uint32_t TriggerGrid::bucketOf(int x, int z) const {
    const auto h =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
    return h & bucketMask_;
}

// Two members meet in every column they share: the pair is reported from the column holding
// the corner where their bounds' overlap begins. A bucket may hold other columns too.
void TriggerGrid::pairsInBucket(std::uint32_t b, std::vector<ObjectPair>& out) const {
    const std::uint32_t end = starts_[b + 1];
    for (std::uint32_t k = starts_[b]; k < end; ++k)
        for (std::uint32_t l = k + 1; l < end; ++l) meet(entries_[k], entries_[l], out);
}

// Groups that ignore each other (a master's own minions) are ruled out before any bounds are
// read.
void TriggerGrid::meet(const Entry& e, const Entry& f, std::vector<ObjectPair>& out) const {
    if ((!e.sensor && !f.sensor) || e.x != f.x || e.z != f.z || !e.groups.allow(f.groups)) return;
    const Span& p = spans_[e.member];
    const Span& q = spans_[f.member];
    if (std::max(p.x0, q.x0) != e.x || std::max(p.z0, q.z0) != e.z) return;
    if (overlap(e.member, f.member)) emit(e.member, f.member, out);
}

// A large member (a fighter's touch volume, say) meets every sensor its groups allow, and a
// large sensor every member; two large ones meet once, from the later one.
void TriggerGrid::pairsOfLarge(std::uint32_t large, std::vector<ObjectPair>& out) const {
    const ContactGroups& groups = members_[large].tag->groups;
    const auto meet = [&](std::uint32_t i) {
        if (i == large || (spans_[i].cells() > kMostCells && i < large)) return;
        if (groups.allow(members_[i].tag->groups) && overlap(large, i)) emit(large, i, out);
    };
    if (!members_[large].sensor) {
        for (const std::uint32_t sensor : sensors_) meet(sensor);
        return;
    }
    for (std::uint32_t i = 0; i < members_.size(); ++i)
        if (!members_[i].tag->exclusive) meet(i);
}

// The partner must be on the grid, a sensor be on one side (Bullet has the others), and a
// partner pinned to this member in turn meets it once, from the earlier one. A single pair
// needs no bounds to rule it out before its shape test.
void TriggerGrid::pairOfPinned(std::uint32_t pinned, const FindTag& findTag,
                               std::vector<ObjectPair>& out) const {
    const ObjectTag& own = *members_[pinned].tag;
    const ObjectTag* partner = own.onlyPartner.isNull() ? nullptr : findTag(own.onlyPartner);
    if (partner == nullptr || !holds(*partner)) return;
    const auto other = static_cast<std::uint32_t>(partner->gridSlot);
    if (!members_[pinned].sensor && !members_[other].sensor) return;
    if (partner->exclusive && (partner->onlyPartner != own.collider || other < pinned)) return;
    emit(pinned, other, out);
}

bool TriggerGrid::overlap(std::uint32_t a, std::uint32_t b) const {
    const Bounds& p = bounds_[a];
    const Bounds& q = bounds_[b];
    return p.lo.x() <= q.hi.x() && q.lo.x() <= p.hi.x() && p.lo.y() <= q.hi.y() &&
           q.lo.y() <= p.hi.y() && p.lo.z() <= q.hi.z() && q.lo.z() <= p.hi.z();
}

void TriggerGrid::emit(std::uint32_t a, std::uint32_t b, std::vector<ObjectPair>& out) const {
    out.emplace_back(members_[a].object, members_[b].object);
}

}  // namespace physics
