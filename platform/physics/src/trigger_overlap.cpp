/*
 * Decides whether two shapes touch by comparing a squared distance with a squared reach, so no
 * square root is taken. Spheres and capsules are both reduced to a segment with a radius, which
 * lets one segment routine serve every mix of them. Against a box, the segment is moved into the
 * box's own space and searched for its nearest point. Pairs outside these cases get an empty
 * answer, and no state is kept between calls.
 */
#include "trigger_overlap.hpp"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace physics {
namespace {

// A sphere, or a capsule as the segment its sphere sweeps: p0 = p1 for a sphere.
struct Swept {
    btVector3 p0;
    btVector3 p1;
    btScalar radius;
};

// Half extents are along the box's own axes; the pose takes them to world space.
struct Box {
    btTransform pose;
    btVector3 half;
};

std::optional<Swept> asSwept(const btCollisionShape& shape, const btTransform& t) {
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const auto& s = static_cast<const btSphereShape&>(shape);
        return Swept{t.getOrigin(), t.getOrigin(), s.getRadius()};
    }
    if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& c = static_cast<const btCapsuleShape&>(shape);
        // The half height leaves out the caps, so the segment joins the cap centres: a straight
        // part of 1.0 gives ends at -0.5 and +0.5 on the up axis. The transform then places them,
        // tilt included.
        btVector3 axis(0, 0, 0);
        axis[c.getUpAxis()] = c.getHalfHeight();
        return Swept{t * -axis, t * axis, c.getRadius()};
    }
    return std::nullopt;
}

std::optional<Box> asBox(const btCollisionShape& shape, const btTransform& t) {
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return std::nullopt;
    // The margin is part of these extents, so callers add only the other shape's radius to the
    // reach.
    return Box{t, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin()};
}

btScalar clamp01(btScalar v) {
    return std::clamp(v, btScalar(0), btScalar(1));
}

// Squared distance between segments p0-p1 and q0-q1 (Ericson, Real-Time Collision Detection 5.1.9).
btScalar segmentSegmentDistance2(const Swept& a, const Swept& b) {
    const btVector3 d1 = a.p1 - a.p0;
    const btVector3 d2 = b.p1 - b.p0;
    const btVector3 r = a.p0 - b.p0;
    const btScalar l1 = d1.length2();
    const btScalar l2 = d2.length2();
    const btScalar f = d2.dot(r);
    constexpr btScalar kTiny = btScalar(1e-12);
    btScalar s = 0;
    btScalar t = 0;
    // Segments of almost no length are handled as points first, since the divisions below need a
    // length above zero.
    if (l1 <= kTiny && l2 <= kTiny) return r.length2();
    if (l1 <= kTiny) {
        t = clamp01(f / l2);
    } else {
        const btScalar c = d1.dot(r);
        if (l2 <= kTiny) {
            s = clamp01(-c / l1);
        } else {
            const btScalar e = d1.dot(d2);
            const btScalar denom = l1 * l2 - e * e;
            // Parallel segments have no single nearest pair, so s starts at 0 and the steps below
            // correct it.
            s = denom > kTiny ? clamp01((e * f - c * l2) / denom) : 0;
            t = (e * s + f) / l2;
            // Clamping t moves the target to an end of b, so s must be solved again for that end.
            // With a from (0,0,0) to (2,0,0) and b from (3,1,0) to (5,1,0), s = 0 gives t = -1.5;
            // t becomes 0, s becomes 1, and the squared distance is 2.
            if (t < 0) {
                t = 0;
                s = clamp01(-c / l1);
            } else if (t > 1) {
                t = 1;
                s = clamp01((e - c) / l1);
            }
        }
    }
    return ((a.p0 + d1 * s) - (b.p0 + d2 * t)).length2();
}

// Only the part of each coordinate beyond the box counts, so a point inside gives 0. For half
// extents of 1, the point (2, 0.5, 3) gives 1 + 0 + 4 = 5.
btScalar pointBoxDistance2(const btVector3& localPoint, const btVector3& half) {
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar excess = std::fabs(localPoint[i]) - half[i];
        if (excess > 0) d2 += excess * excess;
    }
    return d2;
}

// The distance from a box to a segment is convex along the segment, so a golden-section search
// finds its minimum; 24 rounds narrow it to about 1e-5 of the segment.
btScalar segmentBoxDistance2(const Swept& s, const Box& box) {
    const btTransform inv = box.pose.inverse();
    const btVector3 p0 = inv * s.p0;
    const btVector3 p1 = inv * s.p1;
    const auto at = [&](btScalar t) { return pointBoxDistance2(p0 + (p1 - p0) * t, box.half); };
    // Spheres end here, with one evaluation, as both their ends coincide.
    if ((p1 - p0).length2() < btScalar(1e-12)) return at(0);
    constexpr btScalar kRatio = btScalar(0.6180339887);
    btScalar lo = 0;
    btScalar hi = 1;
    btScalar x1 = hi - kRatio * (hi - lo);
    btScalar x2 = lo + kRatio * (hi - lo);
    btScalar f1 = at(x1);
    btScalar f2 = at(x2);
    // Both probes at zero lie in the box, and no distance can be smaller, so the search stops
    // early.
    for (int round = 0; round < 24 && f1 + f2 > 0; ++round) {
        // The better probe survives each round and is reused, which costs one new evaluation. From
        // probes 0.382 and 0.618, keeping [0, 0.618] puts the old 0.382 exactly where the new
        // upper probe belongs.
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kRatio * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kRatio * (hi - lo);
            f2 = at(x2);
        }
    }
    // The search nears the ends without evaluating them, so they are added for segments whose
    // closest point is an end.
    return std::min({f1, f2, at(0), at(1)});
}

// Equality counts as touching: radii 1 and 2 at distance 3 compare 9 with 9. The reach must not be
// negative, as squaring would hide the sign.
bool within(btScalar distance2, btScalar reach) {
    return distance2 <= reach * reach;
}

bool isSwept(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

bool isBox(const btCollisionShape& shape) {
    return shape.getShapeType() == BOX_SHAPE_PROXYTYPE;
}

}  // namespace

// Has to accept exactly the pairs that shapesTouch answers, so the two change together.
bool hasClosedFormTest(const btCollisionShape& a, const btCollisionShape& b) {
    return (isSwept(a) && (isSwept(b) || isBox(b))) || (isBox(a) && isSwept(b));
}

std::optional<bool> shapesTouch(const btCollisionShape& a, const btTransform& ta,
                                const btCollisionShape& b, const btTransform& tb) {
    const std::optional<Swept> sa = asSwept(a, ta);
    const std::optional<Swept> sb = asSwept(b, tb);
    if (sa && sb) return within(segmentSegmentDistance2(*sa, *sb), sa->radius + sb->radius);
    if (sa) {
        if (const std::optional<Box> box = asBox(b, tb)) {
            return within(segmentBoxDistance2(*sa, *box), sa->radius);
        }
    }
    // Here the box came first; distance is symmetric, so the same routine serves with the roles
    // swapped.
    if (sb) {
        if (const std::optional<Box> box = asBox(a, ta)) {
            return within(segmentBoxDistance2(*sb, *box), sb->radius);
        }
    }
    return std::nullopt;
}

}  // namespace physics
