#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/device.hpp"
#include "engine/system.hpp"
#include "net/client.hpp"
#include "net/object_handler.hpp"
#include "netsync/network_view.hpp"
#include "netsync/rpc_table.hpp"

namespace netsync {

// Joins a device to the room service: owns the device's client, services it once per frame
// before the frame ticks, turns spawns into template instances, and routes RPCs and stream
// records to the components of the views they address.
class NetworkSystem final : public engine::System, public net::ObjectHandler {
  public:
    // Runs on every networked object this device creates, for its own spawns and for spawns
    // received from others, after the object exists and before it becomes active.
    using CreationHook = std::function<void(engine::GameObject&, const net::NetworkObject&)>;

    NetworkSystem(engine::Device& device, net::ClientDependencies deps);
    ~NetworkSystem() override;

    net::Client& client() { return *client_; }
    RpcTable& rpcs() { return rpcs_; }
    void setCreationHook(CreationHook hook) { creationHook_ = std::move(hook); }

    // Spawns a template on every member; returns this device's instance, or nullptr.
    engine::GameObject* instantiate(std::string_view templateName, const glm::vec3& position,
                                    const glm::quat& rotation, bool roomObject = false);
    NetworkView* view(net::ViewId id) const;
    // While an RPC's methods run: the member that sent it (this device's actor for its own
    // calls); kNoActor otherwise. Lets a method refuse a call only one member may make.
    net::ActorNumber rpcSender() const { return rpcSender_; }
    engine::GameObject* objectOf(net::ViewId id) const;

    // engine::System
    void beforeUpdate() override;

    // net::ObjectHandler
    void onSpawned(const net::NetworkObject& object) override;
    void onDestroyed(net::ViewId root) override;
    void onRpc(const net::RpcCall& call) override;
    void onStream(net::ViewId view, net::StreamReader& record) override;
    void writeStream(net::ViewId view, net::StreamWriter& record) override;
    void onOwnerChanged(net::ViewId view, net::ActorNumber owner) override;

    // Called by NetworkView.
    void registerSceneView(NetworkView& view);
    void forget(NetworkView& view);

  private:
    void bind(NetworkView& view, net::ViewId id);
    int viewCountOf(std::string_view templateName, std::string& error);

    engine::Device& device_;
    std::unique_ptr<net::Client> client_;
    RpcTable rpcs_;
    CreationHook creationHook_;
    std::unordered_map<net::ViewId, engine::Ref<NetworkView>> views_;
    std::unordered_map<net::ViewId, engine::Ref<engine::GameObject>> roots_;
    std::unordered_map<std::string, int> viewCounts_;
    std::unordered_set<std::string> refusedSpawns_;  // logged as errors once each
    net::ActorNumber rpcSender_ = net::kNoActor;
};

// Registers NetworkView and NetworkTransform with a device's component registry.
void registerNetsync(engine::Registry& registry);

}  // namespace netsync
