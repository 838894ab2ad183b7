/*
 * Ties a game object to its network id and passes ownership questions and RPCs to the client of
 * the device's NetworkSystem. Without a system or an id, a view is not mine, has no owner and
 * drops its RPCs.
 */
#include "netsync/network_view.hpp"

#include "engine/device.hpp"
#include "netsync/network_system.hpp"

namespace netsync {

NetworkSystem* NetworkView::system() const {
    return device().findSystem<NetworkSystem>();
}

bool NetworkView::isMine() const {
    NetworkSystem* s = system();
    return s && viewId_ != net::kNoView && s->client().isMine(viewId_);
}

net::ActorNumber NetworkView::owner() const {
    NetworkSystem* s = system();
    return s && viewId_ != net::kNoView ? s->client().ownerOf(viewId_) : net::kNoActor;
}

bool NetworkView::rpc(std::string_view method, std::vector<net::Value> args) {
    NetworkSystem* s = system();
    if (!s || viewId_ == net::kNoView) {
        device().log().error("RPC '{}' on '{}' dropped: the object has no network view id", method,
                             gameObject().name());
        return false;
    }
    // A refusal is logged and returned as false; nothing here tries again.
    const net::Status status = s->client().rpc(viewId_, method, std::move(args));
    if (status != net::Status::Ok) {
        device().log().error("RPC '{}' on view {} refused: {}", method, viewId_,
                             net::statusName(status));
        return false;
    }
    return true;
}

void NetworkView::awake() {
    // An id of 0 means this is no scene view: a spawned one gets its id from onSpawned through
    // bind.
    if (sceneViewId != 0)
        if (NetworkSystem* s = system()) s->registerSceneView(*this);
}

void NetworkView::onDestroy() {
    // Removes the view from the system's maps, so that its id no longer leads to a destroyed
    // component.
    if (NetworkSystem* s = system()) s->forget(*this);
}

}  // namespace netsync
