/*
 * Keeps three containers in step: views by id, objects by root id, and the roots in the order they
 * were added. The entry of an object's view names its root, which leads from any of its views to
 * the object; a scene view holds kNoView there. Ownership is worked out on each query from the
 * master passed in, so a change of master needs no update here.
 */
#include "view_registry.hpp"

#include <algorithm>

namespace net {

// Checks everything before it changes anything, so a refusal leaves no trace. The inner loop finds
// an id repeated within the object, which views_ cannot show because none of its views are in
// there yet.
bool ViewRegistry::addObject(const NetworkObject& object) {
    if (object.views.empty()) return false;
    for (std::size_t i = 0; i < object.views.size(); ++i) {
        if (views_.contains(object.views[i])) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (object.views[j] == object.views[i]) return false;
        }
    }
    const ViewId root = object.root();
    for (const ViewId v : object.views) views_[v].root = root;
    objects_[root] = ObjectEntry{object.creator, object.roomObject, object.views};
    order_.push_back(root);
    return true;
}

void ViewRegistry::removeObject(ViewId root) {
    auto it = objects_.find(root);
    if (it == objects_.end()) return;
    // The list of views lives in the object's entry, so it has to be walked before that entry is
    // erased.
    for (const ViewId v : it->second.views) views_.erase(v);
    objects_.erase(it);
    std::erase(order_, root);
}

void ViewRegistry::clearObjects() {
    std::erase_if(views_, [](const auto& entry) { return entry.second.root != kNoView; });
    objects_.clear();
    order_.clear();
}

const ObjectEntry* ViewRegistry::object(ViewId root) const {
    auto it = objects_.find(root);
    return it == objects_.end() ? nullptr : &it->second;
}

const ObjectEntry* ViewRegistry::objectOfView(ViewId view) const {
    const ViewEntry* entry = this->view(view);
    return entry == nullptr ? nullptr : object(entry->root);
}

std::vector<ViewId> ViewRegistry::rootsCreatedBy(ActorNumber actor, bool includeRoomObjects) const {
    std::vector<ViewId> roots;
    for (const ViewId root : order_) {
        // Relies on order_ and objects_ holding the same roots; at() would throw on a stray one.
        const ObjectEntry& entry = objects_.at(root);
        if (entry.creator == actor && (includeRoomObjects || !entry.roomObject))
            roots.push_back(root);
    }
    return roots;
}

bool ViewRegistry::addSceneView(ViewId view) {
    if (!isSceneView(view) || views_.contains(view)) return false;
    views_[view].root = kNoView;
    return true;
}

void ViewRegistry::removeSceneView(ViewId view) {
    if (isSceneView(view)) views_.erase(view);
}

ViewEntry* ViewRegistry::view(ViewId view) {
    auto it = views_.find(view);
    return it == views_.end() ? nullptr : &it->second;
}

const ViewEntry* ViewRegistry::view(ViewId view) const {
    auto it = views_.find(view);
    return it == views_.end() ? nullptr : &it->second;
}

bool ViewRegistry::followsMaster(ViewId view) const {
    // A scene view id that was never registered follows nobody, and ownerOf then returns kNoActor
    // for it.
    if (isSceneView(view)) return views_.contains(view);
    const ObjectEntry* entry = objectOfView(view);
    return entry != nullptr && entry->roomObject;
}

ActorNumber ViewRegistry::ownerOf(ViewId view, ActorNumber master) const {
    if (followsMaster(view)) return master;
    const ObjectEntry* entry = objectOfView(view);
    return entry == nullptr ? kNoActor : entry->creator;
}

// With numbers 1 and 3 taken, a request for three yields 2, 4 and 5 of the actor's block. Nothing
// is reserved: until addObject records the ids, a second call returns the same ones.
std::vector<ViewId> ViewRegistry::allocate(ActorNumber actor, int count) const {
    std::vector<ViewId> ids;
    if (actor <= kNoActor || actor > kMaxActor) return ids;
    for (ViewId n = 1; n < kViewsPerActor && static_cast<int>(ids.size()) < count; ++n) {
        const ViewId id = actor * kViewsPerActor + n;
        if (!views_.contains(id)) ids.push_back(id);
    }
    if (static_cast<int>(ids.size()) < count) ids.clear();
    return ids;
}

}  // namespace net
