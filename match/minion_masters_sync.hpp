#pragma once

#include "engine/component.hpp"
#include "netsync/observed.hpp"

// Replicates the minion registry's masters from the master client: at every serialisation
// tick the owner of this object's (scene) view writes the whole array, everyone else replaces
// theirs with it.
class MinionMastersSync : public engine::Component, public netsync::Observed {
  public:
    void onSerialize(net::StreamWriter& out) override;
    void onDeserialize(net::StreamReader& in) override;
};
