#pragma once

#include <optional>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <LinearMath/btTransform.h>

namespace physics {

// Whether two shapes touch (surfaces meeting count), answered in closed form for the pairs
// triggers meet most: spheres, upright capsules and boxes, except box against box. Empty for
// any other pair, which is left to Bullet's general narrowphase. Triggers need no contact
// points, only the answer, and this is several times cheaper than a general convex test.
// Whether shapesTouch answers for this pair of shapes.
[[nodiscard]] bool hasClosedFormTest(const btCollisionShape& a, const btCollisionShape& b);
[[nodiscard]] std::optional<bool> shapesTouch(const btCollisionShape& a, const btTransform& ta,
                                              const btCollisionShape& b, const btTransform& tb);

}  // namespace physics
