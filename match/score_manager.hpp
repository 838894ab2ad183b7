#pragma once

#include <map>
#include <string>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"

// The running score board of a match scene: group sizes by fighter name (-1 marks a fighter
// that is out) and each fighter's colour.
class scoreManager : public engine::Component {
  public:
    std::map<std::string, int> scoreList;
    std::map<std::string, glm::vec4> colorList;

    void awake() override;
    // The end step of the match: shows the result. The end screen itself comes with the
    // score board's ranking.
    void showScores();
    bool scoresShown() const { return shown_; }

  private:
    bool shown_ = false;
};

void registerScoreManager(engine::Registry& registry);
