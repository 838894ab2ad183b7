#pragma once

#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "net/ids.hpp"
#include "net/value.hpp"

namespace netsync {

class NetworkSystem;

// The networked identity of a scene object. Views of spawned templates get their ids from the
// spawn; a view placed in a scene names a fixed scene view id (1..999) in its data and is
// owned by the room's master client.
class NetworkView : public engine::Component {
  public:
    int sceneViewId = 0;  // data: a scene view when non-zero

    net::ViewId viewId() const { return viewId_; }
    bool isMine() const;
    net::ActorNumber owner() const;
    // Calls `method` on every component of this object on every room member; it runs here
    // at once. False (with a log line) when the client refuses it.
    bool rpc(std::string_view method, std::vector<net::Value> args = {});

    void awake() override;
    void onDestroy() override;

  private:
    friend class NetworkSystem;
    NetworkSystem* system() const;
    net::ViewId viewId_ = net::kNoView;
};

}  // namespace netsync
