#pragma once

#include "net/stream_record.hpp"

namespace netsync {

// Mixed into a component whose state its view streams. The owner's copy writes at every
// serialisation tick; every other copy reads the same values in the same order.
class Observed {
  public:
    virtual ~Observed() = default;
    virtual void onSerialize(net::StreamWriter& out) = 0;
    virtual void onDeserialize(net::StreamReader& in) = 0;
    // The view passed to another owner (room objects follow the master client).
    virtual void onOwnershipChanged(bool /*nowMine*/) {}
};

}  // namespace netsync
