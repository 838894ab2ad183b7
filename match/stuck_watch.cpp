/*
 * Times how long each fighter or minion goes without the progress expected of it, and files one
 * report per stretch. Callers pass in the current time on each call, and it must come from one
 * clock until clear().
 */
#include "match/stuck_watch.hpp"

#include <glm/geometric.hpp>

void StuckWatch::fighter(int id, const std::string& name, glm::vec3 position, bool excused,
                         double now) {
    auto [it, fresh] = fighters_.try_emplace(id, Stretch{position, now, false});
    Stretch& stretch = it->second;
    if (fresh) return;
    // Distance is measured from where the stretch began, not from the last call, so slow steady
    // walking adds up and restarts it, while pacing within half a unit does not.
    if (excused || glm::distance(position, stretch.anchor) >= kStillDistance) {
        stretch = {position, now, false};
        return;
    }
    check(stretch, name, false, position, now);
}

void StuckWatch::minion(int id, glm::vec3 position, bool awayFromSlot, double now) {
    // A negative id would become a huge index in the cast below.
    if (id < 0) return;
    const auto at = static_cast<std::size_t>(id);
    if (!awayFromSlot) {
        if (at < minions_.size()) minions_[at].running = false;
        return;
    }
    if (at >= minions_.size()) minions_.resize(at + 1);
    MinionStretch& slot = minions_[at];
    if (!slot.running) {
        slot = {Stretch{position, now, false}, true};
        return;
    }
    if (due(slot.stretch, now))
        report(slot.stretch, "minion " + std::to_string(id), true, position, now);
}

bool StuckWatch::due(const Stretch& stretch, double now) {
    return !stretch.reported && now - stretch.since >= kStuckSeconds;
}

void StuckWatch::check(Stretch& stretch, const std::string& who, bool minion, glm::vec3 position,
                       double now) {
    if (due(stretch, now)) report(stretch, who, minion, position, now);
}

void StuckWatch::report(Stretch& stretch, const std::string& who, bool minion, glm::vec3 position,
                        double now) {
    // Blocks further reports until the stretch is replaced: one begun at second 3 reports once, at
    // 13 or the first call after.
    stretch.reported = true;
    reports_.push_back({who, minion, position, stretch.since, now});
}

void StuckWatch::clear() {
    fighters_.clear();
    minions_.clear();
    reports_.clear();
}
