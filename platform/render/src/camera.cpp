/*
 * Projects world points to viewport and screen, casts rays back through pixels, and tests boxes
 * against a perspective view. The work is done by functions on a CameraView, a snapshot that
 * Camera::view() takes afresh for each call and that the Camera methods pass on. Projection, rays
 * and culling all use halfHeightAtUnitDepth, so they agree on the lens. ViewVolume keeps values
 * derived from one view so that many boxes can be tested against it.
 */
#include "render/camera.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/device.hpp"
#include "engine/game_object.hpp"
#include "render/camera_system.hpp"

namespace render {

namespace {

// Depth used for points on the camera's own plane, so projections stay finite there.
constexpr float kMinDepth = 1e-6f;

// Half the view's height one unit ahead of the camera: 1 for a field of view of 90 degrees, about
// 0.577 for 60. The clamp keeps the result above zero, since callers divide by it, and short of
// the tangent's pole at 180.
float halfHeightAtUnitDepth(const CameraView& view) {
    const float degrees = std::clamp(view.fieldOfView, 1e-3f, 179.0f);
    return std::tan(glm::radians(degrees) * 0.5f);
}

}  // namespace

// The width counts as at least 1, so the ratio is never 0 and can be divided by.
float CameraView::aspect() const {
    return pixelHeight > 0 ? static_cast<float>(std::max(pixelWidth, 1)) / pixelHeight : 1.0f;
}

glm::vec3 cameraSpacePoint(const CameraView& view, const glm::vec3& world) {
    return glm::inverse(view.rotation) * (world - view.position);
}

// In a square view of 90 degrees, a camera-space point (1, 0, 2) meets a half width of 2 and lands
// at x = 0.5 + 0.5 * 1 / 2 = 0.75, y = 0.5. The returned z is the depth before the kMinDepth
// adjustment; behind the camera it is negative, and x and y come out mirrored.
glm::vec3 worldToViewportPoint(const CameraView& view, const glm::vec3& world) {
    const glm::vec3 local = cameraSpacePoint(view, world);
    const float depth = std::abs(local.z) < kMinDepth ? std::copysign(kMinDepth, local.z) : local.z;
    const float halfHeight = halfHeightAtUnitDepth(view) * depth;
    const float halfWidth = halfHeight * view.aspect();
    return {0.5f + 0.5f * local.x / halfWidth, 0.5f + 0.5f * local.y / halfHeight, local.z};
}

glm::vec3 viewportToScreenPoint(const CameraView& view, const glm::vec3& viewport) {
    return {viewport.x * static_cast<float>(view.pixelWidth),
            viewport.y * static_cast<float>(view.pixelHeight), viewport.z};
}

glm::vec3 worldToScreenPoint(const CameraView& view, const glm::vec3& world) {
    return viewportToScreenPoint(view, worldToViewportPoint(view, world));
}

// Undoes worldToScreenPoint except for distance: screen.z is ignored. The pixel becomes a point on
// the plane one unit ahead, so x = 400 on a screen 800 wide gives local x = 0.
Ray screenPointToRay(const CameraView& view, const glm::vec3& screen) {
    const float width = static_cast<float>(std::max(view.pixelWidth, 1));
    const float height = static_cast<float>(std::max(view.pixelHeight, 1));
    const float halfHeight = halfHeightAtUnitDepth(view);
    const glm::vec3 local{(screen.x / width * 2.0f - 1.0f) * halfHeight * view.aspect(),
                          (screen.y / height * 2.0f - 1.0f) * halfHeight, 1.0f};
    return Ray{view.position, glm::normalize(view.rotation * local)};
}

namespace {

// Far above the rounding of a camera-space point, relative to the distances involved.
constexpr float kSphereMargin = 1e-3f;

}  // namespace

// Each slope feeds the next values, so the class must declare slopeY_ before slopeX_, and both
// before the norms.
ViewVolume::ViewVolume(const CameraView& view)
    : view_(view),
      toCamera_(glm::inverse(view.rotation)),
      slopeY_(halfHeightAtUnitDepth(view)),
      slopeX_(slopeY_ * view.aspect()),
      normX_(std::sqrt(1.0f + slopeX_ * slopeX_)),
      normY_(std::sqrt(1.0f + slopeY_ * slopeY_)) {}

// A camera-space point's signed distances from the view's six planes, positive outside.
std::array<float, 6> ViewVolume::planeDistances(const glm::vec3& p) const {
    // A side plane is x = z * slopeX_, so the raw difference has to be divided by the length of
    // its normal to become a true distance that contains() can compare with a radius. With slope
    // 1, the point (3, 0, 1) is 2 / 1.414, about 1.41, outside.
    return {view_.nearClip - p.z,           p.z - view_.farClip,
            (p.x - p.z * slopeX_) / normX_, (-p.x - p.z * slopeX_) / normX_,
            (p.y - p.z * slopeY_) / normY_, (-p.y - p.z * slopeY_) / normY_};
}

bool ViewVolume::contains(const Bounds& bounds) const {
    // The box's enclosing sphere answers when it lies wholly inside every plane or wholly
    // outside one, as the corners would; only a sphere across a plane needs the corners.
    const glm::vec3 offset = bounds.center - view_.position;
    // The margin grows with distance and size, as rounding does, so a borderline sphere goes on to
    // the corner test.
    const float reach = glm::length(bounds.extents) +
                        kSphereMargin * (1.0f + glm::length(offset) + glm::length(bounds.extents));
    const std::array<float, 6> distances = planeDistances(toCamera_ * offset);
    if (std::any_of(distances.begin(), distances.end(), [&](float d) { return d > reach; }))
        return false;
    if (std::all_of(distances.begin(), distances.end(), [&](float d) { return d < -reach; }))
        return true;
    return cornersInside(bounds);
}

// The box is rejected only when all eight corners lie outside the same plane. One that passes the
// view diagonally near an edge, with its corners split between planes, still counts as inside.
bool ViewVolume::cornersInside(const Bounds& bounds) const {
    // cameraSpacePoint for each corner, with the inverse rotation taken once.
    std::array<glm::vec3, 8> corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        const glm::vec3 sign{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
        corners[i] = toCamera_ * (bounds.center + sign * bounds.extents - view_.position);
    }
    // Each test says whether a camera-space point lies outside one of the six planes.
    const auto outsideAll = [&](auto outside) {
        return std::all_of(corners.begin(), corners.end(), outside);
    };
    if (outsideAll([&](const glm::vec3& p) { return p.z < view_.nearClip; })) return false;
    if (outsideAll([&](const glm::vec3& p) { return p.z > view_.farClip; })) return false;
    if (outsideAll([&](const glm::vec3& p) { return p.x > p.z * slopeX_; })) return false;
    if (outsideAll([&](const glm::vec3& p) { return p.x < -p.z * slopeX_; })) return false;
    if (outsideAll([&](const glm::vec3& p) { return p.y > p.z * slopeY_; })) return false;
    if (outsideAll([&](const glm::vec3& p) { return p.y < -p.z * slopeY_; })) return false;
    return true;
}

bool boundsInView(const CameraView& view, const Bounds& bounds) {
    return ViewVolume(view).contains(bounds);
}

void Camera::awake() {
    if (auto* system = device().findSystem<CameraSystem>()) {
        system->add(*this);
    } else {
        device().log().error("Camera on '{}' is unknown to the device: no camera system",
                             gameObject().name());
    }
}

CameraView Camera::view() const {
    CameraView v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.fieldOfView = fieldOfView;
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    v.pixelWidth = pixelWidth();
    v.pixelHeight = pixelHeight();
    return v;
}

int Camera::pixelWidth() const {
    return device().facts().screenWidth;
}

int Camera::pixelHeight() const {
    return device().facts().screenHeight;
}

glm::vec3 Camera::worldToViewportPoint(const glm::vec3& world) const {
    return render::worldToViewportPoint(view(), world);
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    return render::worldToScreenPoint(view(), world);
}

Ray Camera::screenPointToRay(const glm::vec3& screen) const {
    return render::screenPointToRay(view(), screen);
}

glm::vec3 Camera::worldToCameraLocal(const glm::vec3& world) const {
    return transform().inverseTransformPoint(world);
}

Camera* Camera::main(engine::Device& device) {
    const CameraSystem* system = device.findSystem<CameraSystem>();
    return system ? system->mainCamera() : nullptr;
}

}  // namespace render
