/*
 * Keeps a device's game objects in step with the network objects of a net::Client, which it owns
 * and whose object handler it is. A local spawn goes out through instantiate, but the object
 * itself is built in onSpawned, which pairs the announced view ids with the template's NetworkView
 * components. bind then enters each view in views_, where later RPCs, stream records and owner
 * changes look it up, while roots_ leads from a spawn's root id to the object to destroy. Scene
 * views enter through registerSceneView instead, and forget takes views of both kinds out again.
 */
#include "netsync/network_system.hpp"

#include <utility>

#include "engine/data_files.hpp"
#include "engine/registry.hpp"
#include "netsync/network_transform.hpp"
#include "netsync/observed.hpp"

namespace netsync {

namespace {
// Compares exact types, so a component derived from NetworkView is not counted. A root with one
// view and two children with one view each gives 1 + 1 + 1 = 3.
int countViews(const engine::ObjectDef& def) {
    int n = 0;
    for (const auto& c : def.components)
        if (c.type && c.type->type == typeid(NetworkView)) ++n;
    for (const auto& child : def.children) n += countViews(child);
    return n;
}
}  // namespace

NetworkSystem::NetworkSystem(engine::Device& device, net::ClientDependencies deps)
    : device_(device), client_(std::make_unique<net::Client>(std::move(deps))) {
    client_->setObjectHandler(this);
}

NetworkSystem::~NetworkSystem() {
    // The client holds a plain pointer to this system. Clearing it before the members are
    // destroyed keeps the client's own teardown from calling into maps that may already be gone.
    client_->setObjectHandler(nullptr);
}

void NetworkSystem::beforeUpdate() {
    client_->service();
}

// The views of a template, or 0 with the reason it cannot be spawned: the loader's message
// naming the file and the field, so the cause reaches the log.
int NetworkSystem::viewCountOf(std::string_view templateName, std::string& error) {
    auto it = viewCounts_.find(std::string(templateName));
    if (it != viewCounts_.end()) return it->second;
    auto def = device_.data().templ(templateName, error);
    // A failed load returns before the cache is filled, so the next call asks the loader again.
    if (!def) return 0;
    const int count = countViews(*def);
    if (count == 0) error = "the template has no NetworkView";
    viewCounts_.emplace(std::string(templateName), count);
    return count;
}

engine::GameObject* NetworkSystem::instantiate(std::string_view templateName,
                                               const glm::vec3& position, const glm::quat& rotation,
                                               bool roomObject) {
    std::string error;
    const int views = viewCountOf(templateName, error);
    if (views <= 0) {
        // emplace reports true only for a new name, so a template that keeps failing logs one
        // error and then debug lines.
        const bool first = refusedSpawns_.emplace(templateName).second;
        device_.log().log(first ? spdlog::level::err : spdlog::level::debug,
                          "Cannot spawn '{}': {}", templateName, error);
        return nullptr;
    }
    net::SpawnRequest request;
    request.templateName = std::string(templateName);
    request.position = position;
    request.rotation = rotation;
    request.viewCount = views;
    request.roomObject = roomObject;
    auto spawned = client_->spawn(request);
    if (!spawned) {
        device_.log().error("Spawn of '{}' refused: {}", templateName,
                            net::statusName(spawned.status()));
        return nullptr;
    }
    // The lookup goes through views_, which bind fills, so a spawn that onSpawned dropped gives
    // null here.
    return objectOf(spawned.value().root());
}

void NetworkSystem::onSpawned(const net::NetworkObject& object) {
    // The name comes from another member: one unknown here is that member's fault, not a
    // fault of this device's data.
    if (!device_.data().hasTemplate(object.templateName)) {
        device_.log().warn("Spawn of '{}' dropped: no such template here", object.templateName);
        return;
    }
    engine::GameObject* root =
        device_.instantiate(object.templateName, object.position, object.rotation, nullptr, false);
    if (!root) return;  // a broken template: refused and logged by the loader
    std::vector<NetworkView*> views;
    root->forEachInSubtree([&](engine::GameObject& o) {
        for (NetworkView* v : o.getComponents<NetworkView>()) views.push_back(v);
    });
    // The ids are handed out by position below, so the counts must agree. The check comes before
    // any bind, so a dropped object leaves nothing behind in views_ or roots_.
    if (views.size() != object.views.size()) {
        device_.log().error("Spawn of '{}' dropped: {} views announced, the template has {}",
                            object.templateName, object.views.size(), views.size());
        device_.destroy(*root);
        return;
    }
    // The i-th view met in the subtree takes the i-th announced id. Members therefore agree on
    // which view an id means only while their templates hold the views in the same order.
    for (std::size_t i = 0; i < views.size(); ++i) bind(*views[i], object.views[i]);
    roots_[object.root()] = engine::Ref<engine::GameObject>(root);
    if (creationHook_) creationHook_(*root, object);
    // Activation comes last, so whatever it starts finds the view ids bound and the creation hook
    // already run.
    root->setActive(true);
}

void NetworkSystem::bind(NetworkView& view, net::ViewId id) {
    view.viewId_ = id;
    views_[id] = engine::Ref<NetworkView>(view);
    // Only components on the view's own object are registered. A component on a child object needs
    // a view beside it to receive RPCs.
    for (const auto& c : view.gameObject().components())
        if (const auto* methods = rpcs_.methodsOf(*c))
            for (const auto& [name, entry] : *methods)
                client_->registerRpc(id, name, entry.signature);
}

void NetworkSystem::registerSceneView(NetworkView& view) {
    const net::ViewId id = view.sceneViewId;
    if (!net::isSceneView(id)) {
        device_.log().error("NetworkView on '{}': scene view id {} is outside 1..999",
                            view.gameObject().name(), id);
        return;
    }
    // The client must accept the id before bind runs, because bind registers RPCs under it. After
    // a refusal the view's viewId_ is left as it was.
    if (const net::Status s = client_->registerSceneView(id); s != net::Status::Ok) {
        device_.log().error("Scene view {} not registered: {}", id, net::statusName(s));
        return;
    }
    bind(view, id);
}

void NetworkSystem::forget(NetworkView& view) {
    const net::ViewId id = view.viewId_;
    if (id == net::kNoView) return;
    auto it = views_.find(id);
    // The entry goes only while it still points at this view, so another view bound later under
    // the same id keeps its place.
    if (it != views_.end() && it->second.get() == &view) views_.erase(it);
    if (net::isSceneView(id)) client_->unregisterSceneView(id);
    roots_.erase(id);
    // With the id cleared, a second call returns at the top.
    view.viewId_ = net::kNoView;
}

NetworkView* NetworkSystem::view(net::ViewId id) const {
    auto it = views_.find(id);
    return it == views_.end() ? nullptr : it->second.get();
}

engine::GameObject* NetworkSystem::objectOf(net::ViewId id) const {
    NetworkView* v = view(id);
    return v ? &v->gameObject() : nullptr;
}

void NetworkSystem::onDestroyed(net::ViewId root) {
    auto it = roots_.find(root);
    // Scene views have no entry in roots_, since only onSpawned writes there, so their object is
    // found through the view.
    engine::GameObject* object = it != roots_.end() ? it->second.get() : objectOf(root);
    if (object) device_.destroy(*object);
    if (it != roots_.end()) roots_.erase(it);
}

void NetworkSystem::onRpc(const net::RpcCall& call) {
    NetworkView* v = view(call.view);
    if (!v) {
        device_.log().debug("RPC '{}' for unknown view {} dropped", call.method, call.view);
        return;
    }
    // A called method may destroy components or change the object's list, so the loop runs over
    // its own copy of references and checks each one again just before use.
    std::vector<engine::Ref<engine::Component>> targets;
    for (const auto& c : v->gameObject().components()) targets.emplace_back(c.get());
    // Restored afterwards: a method may make an RPC of its own, which runs inside this one.
    const net::ActorNumber outer = std::exchange(rpcSender_, call.sender);
    for (const auto& ref : targets) {
        engine::Component* c = ref.get();
        if (!c || c->isDetached()) continue;
        if (const RpcTable::Entry* entry = rpcs_.find(*c, call.method)) {
            // firstMismatch gives the index of the first wrong argument, negative when all fit. A
            // mismatch skips this component alone; others with a method of that name still get the
            // call.
            if (net::firstMismatch(call.args, entry->signature) >= 0) {
                device_.log().warn("RPC '{}' on view {} dropped: wrong arguments", call.method,
                                   call.view);
                continue;
            }
            entry->call(*c, call.args);
        }
    }
    // If a call from actor 3 makes one that runs at once for actor 1, rpcSender_ goes 3, 1, then
    // back to 3 for the rest of the outer method.
    rpcSender_ = outer;
}

void NetworkSystem::onStream(net::ViewId id, net::StreamReader& record) {
    NetworkView* v = view(id);
    if (!v) return;
    // All observed components share one record and read in component order, the order writeStream
    // uses. Each must read exactly what its counterpart wrote, or those after it start at the
    // wrong place.
    for (const auto& c : v->gameObject().components())
        if (auto* observed = dynamic_cast<Observed*>(c.get()); observed && !c->isDetached())
            observed->onDeserialize(record);
    if (record.failed())
        device_.log().warn("Stream record for view {} did not match its reader; rest dropped", id);
}

void NetworkSystem::writeStream(net::ViewId id, net::StreamWriter& record) {
    NetworkView* v = view(id);
    // An unknown view or an inactive object leaves the record untouched.
    if (!v || !v->gameObject().activeInHierarchy()) return;
    for (const auto& c : v->gameObject().components())
        if (auto* observed = dynamic_cast<Observed*>(c.get()); observed && !c->isDetached())
            observed->onSerialize(record);
}

void NetworkSystem::onOwnerChanged(net::ViewId id, net::ActorNumber owner) {
    NetworkView* v = view(id);
    if (!v) return;
    // Observers learn only whether the local actor is the new owner, not who else is.
    const bool mine = owner == client_->localActor();
    for (const auto& c : v->gameObject().components())
        if (auto* observed = dynamic_cast<Observed*>(c.get()); observed && !c->isDetached())
            observed->onOwnershipChanged(mine);
}

void registerNetsync(engine::Registry& registry) {
    // viewId_ is not among the fields, as bind sets it at run time.
    registry.add<NetworkView>("NetworkView").field("sceneViewId", &NetworkView::sceneViewId);
    registry.add<NetworkTransform>("NetworkTransform")
        .field("smoothing", &NetworkTransform::smoothing);
}

}  // namespace netsync
