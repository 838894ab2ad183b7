#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "ui/text.hpp"

// The menu's quality control: two buttons step the level by hand through the scene's
// AutoQuality, and a label names the level in use.
class QualityControl : public engine::Component {
  public:
    engine::Ref<ui::Text> label;  // data

    void Lower() { step(-1); }
    void Raise() { step(1); }
    void update() override;

  private:
    void step(int by);
};

void registerQualityControl(engine::Registry& registry);
