/*
 * Keeps a room's members, its master role and its spawned objects in step with one another. Actor
 * numbers are handed out upwards and are not reused within a room. Objects sit in three structures
 * that change together: the records by root view, the root of each view, and the roots in spawn
 * order.
 */
#include "room.hpp"

#include <algorithm>
#include <cassert>

namespace net {

ActorNumber Room::add(PeerId peer) {
    const ActorNumber actor = nextActor_++;
    members_.emplace(actor, peer);
    if (master_ == kNoActor) master_ = actor;
    return actor;
}

void Room::remove(ActorNumber actor) {
    members_.erase(actor);
    away_.erase(actor);
    if (master_ == actor) passMasterOn();
}

void Room::setAway(ActorNumber actor) {
    if (!members_.contains(actor)) return;
    away_.insert(actor);
    if (master_ == actor) passMasterOn();
}

void Room::bringBack(ActorNumber actor, PeerId peer) {
    auto it = members_.find(actor);
    if (it == members_.end()) return;
    it->second = peer;
    away_.erase(actor);
    if (master_ == kNoActor) master_ = actor;
}

// The map is walked by actor number, so with members 2, 3 and 5 and actor 2 away the role goes to
// 3. With nobody present it stays kNoActor until add or bringBack fills it.
void Room::passMasterOn() {
    master_ = kNoActor;
    for (const auto& [actor, peer] : members_) {
        if (away_.contains(actor)) continue;
        master_ = actor;
        return;
    }
}

const ObjectRecord* Room::object(ViewId root) const {
    auto it = objects_.find(root);
    return it == objects_.end() ? nullptr : &it->second;
}

const ObjectRecord* Room::objectOfView(ViewId view) const {
    auto it = viewToRoot_.find(view);
    return it == viewToRoot_.end() ? nullptr : object(it->second);
}

ActorNumber Room::ownerOf(ViewId view) const {
    if (isSceneView(view)) return master();
    const ObjectRecord* record = objectOfView(view);
    if (record == nullptr) return kNoActor;
    return record->roomObject ? master() : record->creator;
}

// Everything is checked before anything is stored, so a refused record leaves the room as it was.
// Beside views already in the room, a repeat within the record is refused: {7, 8, 7} fails at the
// third.
bool Room::addObject(ViewId root, ObjectRecord record) {
    assert(!record.views.empty() && record.views.front() == root);
    for (std::size_t i = 0; i < record.views.size(); ++i) {
        const ViewId v = record.views[i];
        if (viewToRoot_.contains(v)) return false;
        if (std::find(record.views.begin(), record.views.begin() + static_cast<std::ptrdiff_t>(i),
                      v) != record.views.begin() + static_cast<std::ptrdiff_t>(i)) {
            return false;
        }
    }
    for (const ViewId v : record.views) viewToRoot_.emplace(v, root);
    objects_.emplace(root, std::move(record));
    order_.push_back(root);
    return true;
}

void Room::removeObject(ViewId root) {
    auto it = objects_.find(root);
    if (it == objects_.end()) return;
    for (const ViewId v : it->second.views) viewToRoot_.erase(v);
    objects_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), root), order_.end());
}

// The roots are gathered first because removeObject erases from order_, which would invalidate a
// loop still walking it.
std::vector<ViewId> Room::removeObjectsOf(ActorNumber actor) {
    std::vector<ViewId> removed;
    for (const ViewId root : order_) {
        const ObjectRecord& record = objects_.at(root);
        if (record.creator == actor && !record.roomObject) removed.push_back(root);
    }
    for (const ViewId root : removed) removeObject(root);
    return removed;
}

void Room::removeAllObjects() {
    objects_.clear();
    viewToRoot_.clear();
    order_.clear();
}

}  // namespace net
