#include "match/stuck_watch.hpp"

#include <glm/geometric.hpp>

void StuckWatch::fighter(int id, const std::string& name, glm::vec3 position, bool excused,
                         double now) {
    auto [it, fresh] = fighters_.try_emplace(id, Stretch{position, now, false});
    Stretch& stretch = it->second;
    if (fresh) return;
    if (excused || glm::distance(position, stretch.anchor) >= kStillDistance) {
        stretch = {position, now, false};
        return;
    }
    check(stretch, name, false, position, now);
}

void StuckWatch::minion(int id, glm::vec3 position, bool awayFromSlot, double now) {
    if (!awayFromSlot) {
        minions_.erase(id);
        return;
    }
    auto [it, fresh] = minions_.try_emplace(id, Stretch{position, now, false});
    if (!fresh) check(it->second, "minion " + std::to_string(id), true, position, now);
}

void StuckWatch::check(Stretch& stretch, const std::string& who, bool minion, glm::vec3 position,
                       double now) {
    if (stretch.reported || now - stretch.since < kStuckSeconds) return;
    stretch.reported = true;
    reports_.push_back({who, minion, position, stretch.since, now});
}

void StuckWatch::clear() {
    fighters_.clear();
    minions_.clear();
    reports_.clear();
}
