#include "ui/image.hpp"

#include <algorithm>

namespace ui {

void Image::setFillAmount(float amount) {
    fillAmount_ = amount >= 0.0f ? std::min(amount, 1.0f) : 0.0f;
}

void Image::awake() {
    Graphic::awake();
    setFillAmount(fillAmount_);  // scene data is not clamped on the way in
}

}  // namespace ui
