#pragma once

#include <string>

#include "ui/graphic.hpp"

namespace ui {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A sprite (by name, resolved by the renderer) tinted by the colour. A filled image shows the
// part fillAmount of its rectangle; touches are tested against the whole rectangle.
class Image : public Graphic {
  public:
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // The corners of a rounded sprite, in canvas units; 0 keeps the renderer's own.
    float cornerRadius = 0.0f;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);  // clamped to 0..1 (NaN reads 0)

    void awake() override;

  private:
    friend void registerUi(engine::Registry& registry);
    float fillAmount_ = 1.0f;
};

}  // namespace ui
