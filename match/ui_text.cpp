#include "match/ui_text.hpp"

void setLabel(engine::GameObject*, const std::string&) {}
std::string labelOf(engine::GameObject*) {
    return {};
}
void setWidth(engine::GameObject*, float) {}
void decaySlider(engine::GameObject&, float, float) {}
