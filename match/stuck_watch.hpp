#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// Finds what stands still where it should move: a fighter that has not gone 0.5 units in
// 10 s while free to walk (not stunned, carried or fighting), a minion that has followed its
// master for 10 s without once reaching its slot. Each stretch is reported once, where and
// when it reached the limit; moving (or reaching the slot) starts a new stretch.
class StuckWatch {
  public:
    static constexpr float kStillDistance = 0.5f;
    static constexpr double kStuckSeconds = 10.0;

    struct Report {
        std::string who;
        bool minion = false;
        glm::vec3 where{0.0f};
        double since = 0.0;  // seconds into the match
        double at = 0.0;
    };

    // `excused`: stunned, carried, fighting or not in play; the stretch starts again.
    void fighter(int id, const std::string& name, glm::vec3 position, bool excused, double now);
    // `awayFromSlot`: following a master and not at its slot; false ends the stretch (and the
    // position is not read). Ids are the registry's, from 0.
    void minion(int id, glm::vec3 position, bool awayFromSlot, double now);

    const std::vector<Report>& reports() const { return reports_; }
    void clear();

  private:
    struct Stretch {
        glm::vec3 anchor{0.0f};
        double since = 0.0;
        bool reported = false;
    };
    static bool due(const Stretch& stretch, double now);
    void check(Stretch& stretch, const std::string& who, bool minion, glm::vec3 position,
               double now);
    void report(Stretch& stretch, const std::string& who, bool minion, glm::vec3 position,
                double now);

    // Minion ids are small registry indices, watched every frame: a slot each, by id.
    struct MinionStretch {
        Stretch stretch;
        bool running = false;
    };

    std::map<int, Stretch> fighters_;
    std::vector<MinionStretch> minions_;
    std::vector<Report> reports_;
};
