#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

// The timeline of an opening, in seconds from the opening, and the blast.
namespace gift_timeline {
constexpr float kEffectShown = 0.9f;  // the heal or the bomb appears
constexpr float kHealHidden = 3.0f;
constexpr float kBlast = 3.5f;
constexpr float kModelHidden = 4.0f;
constexpr float kBack = 20.0f;           // the box is closed and can be opened again
constexpr float kExplosionShown = 2.0f;  // from the blast
constexpr float kBlastRadius = 2.4f;
constexpr int kBlastDamage = 1;
constexpr int kHeal = 1;
constexpr int kBomb = 0;
}  // namespace gift_timeline

// A gift box of the arena. Every device has its own boxes and plays the same opening, told by
// the opener's "openGift"; a heal restores the opener at once, a bomb explodes 3.5 s later and
// hurts the fighters this device owns; 20 s after the opening the box is back.
class GiftBoxScript : public engine::Component {
  public:
    int slotIndex = 0;                          // the box's index in the match manager's gift list
    engine::Ref<engine::GameObject> gift;       // data: the closed box model, trigger "open"
    engine::Ref<engine::GameObject> bomb;       // data
    engine::Ref<engine::GameObject> explosion;  // data
    engine::Ref<engine::GameObject> heal;       // data

    // The opening chosen by the opener's device: 1 heals, 0 is a bomb; any other value only
    // opens and brings the box back. Each call plays its own whole sequence.
    void pickedUp(int rnd);

    // The steps of the timeline (delayed calls).
    void hideGift();
    void showHeal();
    void hideHeal();
    void showBomb();
    void explode();
    void hideExplosion();
    void comeBack();

    int openings = 0;  // on this device, for the summary and tests

  private:
    void setColliderEnabled(bool enabled);
    void blast();
};

void registerGiftBox(engine::Registry& registry);
