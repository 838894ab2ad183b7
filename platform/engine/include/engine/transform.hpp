#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

// Placement of a scene object in its parent's space, and the hierarchy itself. Every
// GameObject owns exactly one; it lives and dies with its object. World values are computed
// from the parent chain on demand (hierarchies here are shallow).
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    // Local placement.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        localMatrixKept_ = false;
    }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = glm::normalize(q);
        localMatrixKept_ = false;
    }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        localMatrixKept_ = false;
    }
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // World placement.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    void setPositionAndRotation(const glm::vec3& world, const glm::quat& rotation);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void lookAt(const glm::vec3& worldTarget);
    void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }
    void rotate(const glm::vec3& eulerDegrees);  // in local space, as engines do by default

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;
    glm::vec3 inverseTransformDirection(const glm::vec3& world) const;

    // Hierarchy. worldPositionStays keeps the world placement (the local values change);
    // false keeps the local values (the object moves with its new parent).
    Transform* parent() const { return parent_; }
    Transform& root();
    void setParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;  // nullptr when out of range
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    bool isChildOf(const Transform& ancestor) const;
    // A direct or deeper descendant by relative path ("Arm/Hand") or name; nullptr if none.
    Transform* find(std::string_view path) const;

  private:
    friend class GameObject;
    friend class Device;
    void detachFromParent();
    const glm::mat4& localMatrix() const;

    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // The local placement as a matrix, kept until the placement changes: most objects under a
    // moving root never move themselves.
    mutable glm::mat4 localMatrix_{1.0f};
    mutable bool localMatrixKept_ = false;
};

}  // namespace engine
