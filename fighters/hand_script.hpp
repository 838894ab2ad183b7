#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace anim {
class Animator;
}
class PlayerManager;

// One hand of a fighter: a small trigger that strikes the fighter it touches while its
// fighter attacks with this hand, at most once a second. It rides on the ragdoll's hand, so
// the blow reaches as far as the punch does.
class handScript : public engine::Component {
  public:
    engine::Ref<PlayerManager> player;     // data; the fighter above the hand when empty
    engine::Ref<anim::Animator> animator;  // data; the fighter's animator when empty
    bool rightHand = false;                // data
    std::string bone;                      // data: the skeleton bone the hand follows
    float hitTimer = 0.0f;

    // Whether the hand can strike now: its collider is on exactly when its fighter neither
    // carries anyone nor is carried.
    bool colliderEnabled() const { return colliderOn_; }

    void start() override;
    void update() override;
    void onTriggerEnter(engine::Component& other) override;
    void onTriggerStay(engine::Component& other) override;

  private:
    PlayerManager* fighter() const;
    anim::Animator* fighterAnimator() const;
    void setColliderEnabled(bool enabled);
    void strike(engine::Component& other);

    bool colliderOn_ = true;
    mutable engine::Ref<PlayerManager> fighterAbove_;  // found once when `player` is empty
};
