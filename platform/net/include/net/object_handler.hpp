#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "net/ids.hpp"
#include "net/stream_record.hpp"
#include "net/value.hpp"

namespace net {

// A networked object: a template instantiated on every member, named by its first view.
struct NetworkObject {
    ActorNumber creator = kNoActor;
    std::string templateName{};
    glm::vec3 position{0.0F};
    glm::quat rotation{1.0F, 0.0F, 0.0F, 0.0F};
    std::vector<ViewId> views{};
    bool roomObject = false;  // stays when its creator leaves; owned by the master client
    std::vector<Value> data{};
    bool local = false;  // spawned by this client

    ViewId root() const { return views.empty() ? kNoView : views.front(); }
};

struct RpcCall {
    ViewId view = kNoView;
    std::string_view method;
    std::span<const Value> args;
    ActorNumber sender = kNoActor;
    bool local = false;  // run inside this client's own rpc() call
};

// The bridge between the client and the scene: it makes and removes objects, runs RPCs,
// applies received records and writes the records of views this client owns. Called inside
// Client::service(), except for what this client does itself (its own spawns, RPCs and
// destroys run inside the call that makes them).
class ObjectHandler {
  public:
    virtual ~ObjectHandler() = default;
    virtual void onSpawned(const NetworkObject& object) = 0;
    // The object is gone: destroyed by its owner or the master, by destroy-all, because its
    // creator left, or because this client left the room or disconnected.
    virtual void onDestroyed(ViewId root) = 0;
    virtual void onRpc(const RpcCall& call) = 0;
    virtual void onStream(ViewId view, StreamReader& record) = 0;
    // A serialisation tick for a view this client owns.
    virtual void writeStream(ViewId view, StreamWriter& record) = 0;
    // Room objects and scene views follow the master client.
    virtual void onOwnerChanged(ViewId /*view*/, ActorNumber /*owner*/) {}
};

}  // namespace net
