/*
 * Keeps each object's pose relative to its parent and derives world values on demand by recursing
 * up the parent chain, so moving a parent needs no update of its children. Only the local matrix
 * is cached: code that writes localPosition_, localRotation_ or localScale_ must clear
 * localMatrixKept_, or localMatrix returns the old one. parent_ and the parent's children_
 * describe the same link and change together, and the order of children_ is the sibling order.
 */
#include "engine/transform.hpp"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/device.hpp"
#include "engine/game_object.hpp"
#include "engine/math.hpp"

namespace engine {
namespace {

// translate * rotate * scale, built directly: the products of the full matrices add only exact
// zeros and ones to these entries, so this is the same matrix for a fraction of the work.
glm::mat4 composedMatrix(const glm::vec3& position, const glm::quat& rotation,
                         const glm::vec3& scale) {
    // Expects a unit quaternion, since mat3_cast does not normalize and any other length would
    // distort the matrix.
    const glm::mat3 r = glm::mat3_cast(rotation);
    return {glm::vec4(r[0] * scale.x, 0.0f), glm::vec4(r[1] * scale.y, 0.0f),
            glm::vec4(r[2] * scale.z, 0.0f), glm::vec4(position, 1.0f)};
}

// parent * child for matrices whose last row is 0 0 0 1: the full product's other terms are
// exact zeros, added in the same order, so the result is the same.
glm::mat4 affineProduct(const glm::mat4& parent, const glm::mat4& child) {
    const glm::mat3 r(parent);
    return {glm::vec4(r * glm::vec3(child[0]), 0.0f), glm::vec4(r * glm::vec3(child[1]), 0.0f),
            glm::vec4(r * glm::vec3(child[2]), 0.0f),
            glm::vec4(r * glm::vec3(child[3]) + glm::vec3(parent[3]), 1.0f)};
}

}  // namespace

// Derived from the quaternion, so the angles read back can differ from those set while meaning the
// same rotation: (100, 0, 0) comes back as about (80, 180, 180).
glm::vec3 Transform::localEulerAngles() const {
    return math::eulerAngles(localRotation_);
}
void Transform::setLocalEulerAngles(const glm::vec3& d) {
    localRotation_ = math::euler(d);
    localMatrixKept_ = false;
}

glm::vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
    // Normalized at each level so that rounding errors do not build up along a deep chain.
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies per axis and ignores rotation, so it is approximate under a rotated, unevenly scaled
// chain: below a parent scaled (2, 1, 1), a child turned 90 degrees about z still reports 2 on x,
// though the stretch runs along its own y.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    localMatrixKept_ = false;
}

void Transform::setRotation(const glm::quat& world) {
    // World rotation is parent * local, so the parent's inverse must be multiplied on the left.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
    localMatrixKept_ = false;
}

glm::vec3 Transform::eulerAngles() const {
    return math::eulerAngles(rotation());
}
void Transform::setEulerAngles(const glm::vec3& d) {
    setRotation(math::euler(d));
}

void Transform::setPositionAndRotation(const glm::vec3& world, const glm::quat& rot) {
    setPosition(world);
    setRotation(rot);
}

glm::vec3 Transform::forward() const {
    return rotation() * math::kForward;
}
glm::vec3 Transform::right() const {
    return rotation() * math::kRight;
}
glm::vec3 Transform::up() const {
    return rotation() * math::kUp;
}

void Transform::lookAt(const glm::vec3& worldTarget) {
    const glm::vec3 dir = worldTarget - position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation is left as it is.
    if (glm::dot(dir, dir) > 1e-12f) setRotation(math::lookRotation(dir));
}

void Transform::rotate(const glm::vec3& eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    setLocalRotation(localRotation_ * math::euler(eulerDegrees));
}

// Rebuilds the matrix on the first call after a change. The reference leads to the cached member,
// so a later rebuild changes what it shows.
const glm::mat4& Transform::localMatrix() const {
    if (!localMatrixKept_) {
        localMatrix_ = composedMatrix(localPosition_, localRotation_, localScale_);
        localMatrixKept_ = true;
    }
    return localMatrix_;
}

glm::mat4 Transform::localToWorldMatrix() const {
    return parent_ ? affineProduct(parent_->localToWorldMatrix(), localMatrix()) : localMatrix();
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    // Scale, then rotation, then translation, the same order as composedMatrix.
    // inverseTransformPoint must undo exactly this.
    glm::vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes the ancestors first, from the root down, then this object's translation, rotation and
// scale. With position (1, 0, 0), no rotation and scale 2, world (5, 0, 0) becomes (4, 0, 0) and
// then (2, 0, 0). An axis scaled to 0 cannot be inverted and yields 0 instead of a division by
// zero.
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    const glm::vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    const glm::vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
    return {localScale_.x != 0 ? unrotated.x / localScale_.x : 0.0f,
            localScale_.y != 0 ? unrotated.y / localScale_.y : 0.0f,
            localScale_.z != 0 ? unrotated.z / localScale_.z : 0.0f};
}

// Rotation only: position and scale have no effect, so the length is kept.
glm::vec3 Transform::transformDirection(const glm::vec3& local) const {
    return rotation() * local;
}
glm::vec3 Transform::inverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    owner_.device().noteHierarchyChange();
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    // Returning early also keeps the place among the siblings, which detaching and appending would
    // lose.
    if (newParent == parent_) return;
    if (newParent == this || (newParent && newParent->isChildOf(*this))) return;  // no cycles
    // Read before detaching, because these values are computed through the old parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    detachFromParent();
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    owner_.device().noteHierarchyChange();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // The local scale that gives back the old world scale: 6 under a parent of 2 becomes 3.
        // Where the parent's axis is 0 no such value exists, and the world scale is used as it is.
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
        localMatrixKept_ = false;
    }
    // Comes after the new link is in place, as the active state in the hierarchy depends on the
    // parent.
    owner_.refreshActiveInHierarchy();
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts places after this transform has been taken out: in A, B, C, moving A to 1 gives
// B, A, C. Values out of range are clamped, and a root is left alone.
void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::setAsLastSibling() {
    // childCount is one past the last place once this child is taken out, and the clamp brings it
    // back to the end.
    if (parent_) setSiblingIndex(parent_->childCount());
}

// A transform counts as a child of itself, so setParent's cycle test covers the whole subtree
// including its top.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// Follows direct children only, one level per part, taking the first of each name and never
// backing up. An empty path returns this transform. Inactive children match too, unlike in
// lookupPath over live objects.
Transform* Transform::find(std::string_view path) const {
    const Transform* node = this;
    while (node && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : node->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        node = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(node);
}

}  // namespace engine
