#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"

// Effect objects that remove or switch themselves off a moment after they appear.

// Removes its object `delay` seconds after creation.
class SelfDestroy : public engine::Component {
  public:
    float delay = 1.0f;  // data
    void start() override;

  private:
    engine::Routine removeLater();
};

// Removes its object 1 second after creation.
class effectDestroy : public engine::Component {
  public:
    static constexpr float kDelay = 1.0f;
    void awake() override { invoke("dst", kDelay); }
    void dst();
};

// The kill list's line of a knocked-out bot: removed 4 seconds after creation.
class killPopScript : public engine::Component {
  public:
    static constexpr float kDelay = 4.0f;
    engine::Ref<engine::GameObject> text;  // data: the line that shows the name
    void awake() override { invoke("dst", kDelay); }
    void dst();
};

// Switches its object off 0.25 s after each activation. An activation of an object already
// active is none: the timer of the one that made it active runs on.
class hitEffectDisable : public engine::Component {
  public:
    static constexpr float kShownFor = 0.25f;
    void onEnable() override { invoke("dis", kShownFor); }
    void onDisable() override { cancelInvoke("dis"); }
    void dis();
};

void registerSelfRemoval(engine::Registry& registry);
