/*
 * Steps the quality level by hand and keeps the label in line with it. Both paths look up the
 * scene's AutoQuality afresh and do nothing when there is none.
 */
#include "frontend/quality_control.hpp"

#include <algorithm>
#include <string>

#include "frontend/auto_quality.hpp"

namespace {

std::string levelName(const AutoQuality& quality) {
    // A negative level turns into a huge index here, so it fails the bounds test and reads
    // "Automatic".
    const auto index = static_cast<std::size_t>(quality.valueCurrent);
    return index < quality.infoQuality.size() ? quality.infoQuality[index].name : "Automatic";
}

}  // namespace

void QualityControl::step(int by) {
    AutoQuality* quality = AutoQuality::ins(device());
    if (quality == nullptr || quality->infoQuality.empty()) return;
    const int last = static_cast<int>(quality->infoQuality.size()) - 1;
    // Clamping holds the ends: with six levels, raising 5 stays at 5, and lowering 0 stays at 0.
    quality->SetValue(std::clamp(quality->valueCurrent + by, 0, last));
}

void QualityControl::update() {
    const AutoQuality* quality = AutoQuality::ins(device());
    if (label && quality != nullptr) label->text = "Quality: " + levelName(*quality);
}

void registerQualityControl(engine::Registry& registry) {
    registry.add<QualityControl>("QualityControl")
        .field("label", &QualityControl::label)
        .method("Lower", &QualityControl::Lower)
        .method("Raise", &QualityControl::Raise);
}
