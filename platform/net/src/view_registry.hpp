#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/clock.hpp"
#include "net/ids.hpp"
#include "net/object_handler.hpp"
#include "net/value.hpp"

namespace net {

// One networked view as a client knows it.
struct ViewEntry {
    ViewId root = kNoView;  // the object it belongs to; kNoView for a scene view
    std::map<std::string, RpcSignature, std::less<>> rpcs;
    // Sending, for a view this client owns. The last record in full, to skip unchanged ones
    // between keyframes; the last values, to leave them out while they stay the same.
    std::vector<std::uint8_t> lastSent;
    TimePoint lastSentAt{};
    std::vector<std::uint8_t> sentValues;
    TimePoint valuesSentAt{};
    std::uint8_t generation = 0;  // bumped at every change of the values, modulo 16
    int repeatsLeft = 0;          // records that still carry changed values in full

    // Receiving, for a view another member owns: the values a record may refer to.
    std::vector<Value> receivedValues;
    std::uint8_t receivedGeneration = 0;
    bool hasReceivedValues = false;

    // Forgets what was sent, so that the next record goes out in full (a newcomer, a new
    // owner).
    void resendInFull() {
        lastSent.clear();
        sentValues.clear();
    }
};

struct ObjectEntry {
    ActorNumber creator = kNoActor;
    bool roomObject = false;
    std::vector<ViewId> views;
};

// The networked objects of the room and the scene views, on one client.
class ViewRegistry {
  public:
    // False (and nothing added) if a view id is taken.
    bool addObject(const NetworkObject& object);
    void removeObject(ViewId root);
    // Objects only; scene views stay.
    void clearObjects();
    const ObjectEntry* object(ViewId root) const;
    const ObjectEntry* objectOfView(ViewId view) const;
    // Spawn order.
    const std::vector<ViewId>& objectRoots() const { return order_; }
    std::vector<ViewId> rootsCreatedBy(ActorNumber actor, bool includeRoomObjects) const;

    bool addSceneView(ViewId view);
    void removeSceneView(ViewId view);

    ViewEntry* view(ViewId view);
    const ViewEntry* view(ViewId view) const;
    std::map<ViewId, ViewEntry>& views() { return views_; }

    // Scene views and room objects follow the master, other views their creator.
    ActorNumber ownerOf(ViewId view, ActorNumber master) const;
    // Whether the master, rather than a creator, owns it.
    bool followsMaster(ViewId view) const;

    // `count` free view ids of `actor`, lowest numbers first; empty if there are too few.
    std::vector<ViewId> allocate(ActorNumber actor, int count) const;

  private:
    std::map<ViewId, ViewEntry> views_;
    std::map<ViewId, ObjectEntry> objects_;
    std::vector<ViewId> order_;
};

}  // namespace net
