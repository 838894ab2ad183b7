#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"

namespace ui {
class Image;
}
class MinionScript;
class PlayerManager;

// The rewarded-video pickup of a minion arena. The local player standing on it grows it and
// fills its bar in small steps; the full bar asks the ad wrapper for a rewarded video, and the
// reward hands up to ten free minions to the player at once, at its side, and takes the
// pickup away. Walking off before the reward shrinks it back. Bots and other players' fighters
// change nothing. Its bar is shown on the match canvas, over the pickup.
class AdPickuop : public engine::Component {
  public:
    static constexpr float kStepSeconds = 0.01f;  // at most one step a frame
    static constexpr float kGrownScale = 1.2f;
    static constexpr float kScaleStep = 0.02f;
    static constexpr float kFillStep = 0.01f;
    static constexpr int kRewardMinions = 10;
    static constexpr std::string_view kPlacement = "Game_Reward";

    engine::Ref<ui::Image> fillBar;         // data: the bar's fill (0..1)
    engine::Ref<engine::GameObject> bar;    // data: the bar, carried onto the match canvas
    glm::vec3 barOffset{0.0f, 1.6f, 0.0f};  // data: where over the pickup the bar is shown

    // The reward callback of the video: grants the minions once, wherever the player now is.
    void Reward();
    bool rewarded() const { return rewarded_; }
    float fillAmount() const;

    // engine::Component
    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;
    void onTriggerEnter(engine::Component& other) override;
    void onTriggerExit(engine::Component& other) override;

  private:
    PlayerManager* localPlayerOf(engine::Component& other) const;
    engine::Routine grow();
    engine::Routine shrink();
    void requestVideo();
    void handMinionsTo(PlayerManager& player);
    static void placeBeside(MinionScript& minion, const PlayerManager& player);
    void setFill(float amount);
    void setScale(float scale);

    bool rewarded_ = false;
};

void registerAdPickuop(engine::Registry& registry);
