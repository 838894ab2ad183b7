#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/ids.hpp"
#include "net/transport.hpp"

namespace net {

// A networked object as the server keeps it: who made it and whether it belongs to the room.
struct ObjectRecord {
    ActorNumber creator = kNoActor;
    bool roomObject = false;
    std::vector<ViewId> views;
    std::vector<std::uint8_t> spawnMessage;  // the encoded spawn, replayed to later joiners
};

// One room on the server: its members by actor number and the objects spawned in it.
class Room {
  public:
    Room(std::string name, std::string pool, std::uint8_t maxPlayers, bool open, bool visible)
        : name_(std::move(name)),
          pool_(std::move(pool)),
          maxPlayers_(maxPlayers),
          open_(open),
          visible_(visible) {}

    const std::string& name() const { return name_; }
    const std::string& pool() const { return pool_; }
    std::uint8_t maxPlayers() const { return maxPlayers_; }
    bool open() const { return open_; }
    bool visible() const { return visible_; }
    void setFlags(bool open, bool visible) {
        open_ = open;
        visible_ = visible;
    }
    bool full() const { return members_.size() >= maxPlayers_; }
    // Private rooms are joined by their code only.
    bool joinable() const { return open_ && visible_ && code_.empty() && !full(); }
    bool empty() const { return members_.empty(); }

    // The code of a private room; empty for the others.
    const std::string& code() const { return code_; }
    void setCode(std::string code) { code_ = std::move(code); }

    const std::string& scene() const { return scene_; }
    void setScene(std::string scene) { scene_ = std::move(scene); }

    // Members in actor order, away ones included.
    const std::map<ActorNumber, PeerId>& members() const { return members_; }
    // The master client: the first member, until it leaves or goes away; then the first
    // member present. A member coming back does not take the role back.
    ActorNumber master() const { return master_; }
    // Adds a member and returns its new actor number.
    ActorNumber add(PeerId peer);
    void remove(ActorNumber actor);
    // A member whose connection dropped keeps its seat, objects and number, but is not
    // reached and cannot be master until it comes back over `peer`.
    void setAway(ActorNumber actor);
    bool isAway(ActorNumber actor) const { return away_.contains(actor); }
    void bringBack(ActorNumber actor, PeerId peer);

    // Objects in spawn order, by the view that names them.
    const std::vector<ViewId>& objectOrder() const { return order_; }
    const ObjectRecord* object(ViewId root) const;
    // The object a view belongs to, or null; scene views belong to no object.
    const ObjectRecord* objectOfView(ViewId view) const;
    bool knows(ViewId view) const { return isSceneView(view) || viewToRoot_.contains(view); }
    // Scene views and room objects follow the master; other views their creator.
    ActorNumber ownerOf(ViewId view) const;
    std::size_t objectCount() const { return objects_.size(); }

    // False if any view is taken.
    bool addObject(ViewId root, ObjectRecord record);
    void removeObject(ViewId root);
    // Removes what `actor` created except room objects; returns the roots removed.
    std::vector<ViewId> removeObjectsOf(ActorNumber actor);
    void removeAllObjects();

  private:
    void passMasterOn();

    std::string name_;
    std::string pool_;
    std::uint8_t maxPlayers_;
    bool open_;
    bool visible_;
    std::string scene_;
    std::string code_;
    ActorNumber nextActor_ = 1;
    std::map<ActorNumber, PeerId> members_;
    std::set<ActorNumber> away_;
    ActorNumber master_ = kNoActor;
    std::unordered_map<ViewId, ObjectRecord> objects_;
    std::unordered_map<ViewId, ViewId> viewToRoot_;
    std::vector<ViewId> order_;
};

}  // namespace net
