/*
 * Tracks which renderers the active cameras can see and tells their objects when that changes. A
 * pass in updateVisibility prunes dead references, builds one ViewVolume per active camera,
 * settles every renderer's visible_ flag, and only then runs the callbacks through notify.
 */
#include "render/camera_system.hpp"

#include <algorithm>

#include "engine/device.hpp"
#include "engine/game_object.hpp"

namespace render {

namespace {

template <class T>
void dropGone(std::vector<engine::Ref<T>>& refs) {
    std::erase_if(refs, [](const engine::Ref<T>& ref) { return !ref; });
}

}  // namespace

Camera* CameraSystem::mainCamera() const {
    // The first match in list order wins when several active cameras carry the tag.
    for (const engine::Ref<Camera>& ref : cameras_) {
        Camera* camera = ref.get();
        if (camera && camera->isActiveAndEnabled() &&
            camera->gameObject().compareTag("MainCamera")) {
            return camera;
        }
    }
    return nullptr;
}

void CameraSystem::updateVisibility() {
    dropGone(cameras_);
    dropGone(renderers_);
    views_.clear();
    for (const engine::Ref<Camera>& ref : cameras_) {
        const Camera* camera = ref.get();
        if (camera && camera->isActiveAndEnabled()) views_.emplace_back(camera->view());
    }
    // Decide everything first: a callback may move, enable or destroy other renderers.
    changed_.clear();
    // An inactive renderer skips seenByAnyCamera and so does not refresh its bounds. With no
    // active camera, views_ is empty and every renderer counts as unseen.
    for (const engine::Ref<Renderer>& ref : renderers_) {
        Renderer* renderer = ref.get();
        if (!renderer) continue;
        const bool seen = renderer->isActiveAndEnabled() && seenByAnyCamera(*renderer);
        if (seen != renderer->visible_) {
            renderer->visible_ = seen;
            changed_.push_back(ref);
        }
    }
    for (const engine::Ref<Renderer>& ref : changed_) {
        // The reference is looked up again because an earlier callback may have destroyed this
        // renderer.
        if (Renderer* renderer = ref.get()) notify(*renderer, renderer->visible_);
    }
}

bool CameraSystem::seenByAnyCamera(Renderer& renderer) const {
    renderer.refreshBounds();
    const Bounds bounds = renderer.worldBounds();
    return std::any_of(views_.begin(), views_.end(),
                       [&](const ViewVolume& view) { return view.contains(bounds); });
}

void CameraSystem::notify(Renderer& renderer, bool visible) {
    engine::GameObject& object = renderer.gameObject();
    // visible_ has already changed by now, so a notification skipped here is not made up for in a
    // later pass.
    if (object.isBeingDestroyed() || !object.activeInHierarchy()) return;
    // Callbacks may add, remove or destroy components, so the loop walks its own list of
    // references instead of the object's live one.
    std::vector<engine::Ref<engine::Component>> receivers;
    for (const auto& component : object.components()) receivers.emplace_back(component.get());
    for (const engine::Ref<engine::Component>& ref : receivers) {
        engine::Component* component = ref.get();
        if (!component || component->isDetached()) continue;
        if (visible) {
            component->onBecameVisible();
        } else {
            component->onBecameInvisible();
        }
    }
}

void installCameras(engine::Device& device) {
    device.registry()
        .add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane);
    device.registry()
        .add<Renderer>("Renderer")
        .field("boundsCenter", &Renderer::boundsCenter)
        .field("boundsSize", &Renderer::boundsSize);
    device.addSystem<CameraSystem>(device);
}

}  // namespace render
