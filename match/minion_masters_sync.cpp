/*
 * Carries the minion master array through the stream in one piece: the writer sends it as a
 * vector, the reader replaces its own array with what arrives.
 */
#include "match/minion_masters_sync.hpp"

#include <algorithm>

#include "match/statics.hpp"

void MinionMastersSync::onSerialize(net::StreamWriter& out) {
    const auto& masters = Statics::of(device()).minionMasters;
    out.write(std::vector<std::int32_t>(masters.begin(), masters.end()));
    device().log().debug("sent");
}

void MinionMastersSync::onDeserialize(net::StreamReader& in) {
    std::vector<std::int32_t> masters;
    if (!in.read(masters)) return;
    // std::copy checks no bounds: a longer list would write past the array, a shorter one would
    // leave old entries at its end.
    if (masters.size() != static_cast<std::size_t>(Statics::kMinionSlots)) {
        device().log().warn("Minion registry of {} entries dropped (expected {})", masters.size(),
                            Statics::kMinionSlots);
        return;
    }
    std::copy(masters.begin(), masters.end(), Statics::of(device()).minionMasters.begin());
}
