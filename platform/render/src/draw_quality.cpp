/*
 * Holds the device's drawing quality levels and the settings in use. setLevels limits the values
 * it is given and selects a level, apply switches between them, and the free functions reach this
 * state through the device.
 */
#include "render/draw_quality.hpp"

#include <algorithm>
#include <cmath>

#include "engine/device.hpp"

namespace render {

namespace {

// A level read from data may hold anything; what reaches the drawing stays in range.
DrawQuality bounded(DrawQuality q) {
    // Infinity and NaN are replaced before the clamp, which would let a NaN through.
    q.resolutionScale = std::isfinite(q.resolutionScale)
                            ? std::clamp(q.resolutionScale, kMinResolutionScale, 1.0f)
                            : 1.0f;
    q.particleBudget =
        std::isfinite(q.particleBudget) ? std::clamp(q.particleBudget, 0.0f, 1.0f) : 1.0f;
    return q;
}

}  // namespace

void QualityLevels::setLevels(std::vector<QualityLevel> levels, int inUse) {
    levels_ = std::move(levels);
    for (QualityLevel& level : levels_) level.drawing = bounded(level.drawing);
    // Clears the old selection first, so an empty list leaves -1 and default settings.
    current_ = -1;
    drawing_ = DrawQuality{};
    apply(inUse, true);
}

int QualityLevels::apply(int level, bool applyExpensive) {
    if (levels_.empty()) return -1;
    level = std::clamp(level, 0, static_cast<int>(levels_.size()) - 1);
    // Saved before drawing_ is overwritten, so a cheap switch keeps the current resolution.
    // Applying the same level again with applyExpensive brings in its own scale. With three
    // levels, a request for 7 selects 2.
    const float scale = drawing_.resolutionScale;
    drawing_ = levels_[static_cast<std::size_t>(level)].drawing;
    if (!applyExpensive) drawing_.resolutionScale = scale;
    current_ = level;
    return level;
}

int setQualityLevel(engine::Device& device, int level, bool applyExpensive) {
    QualityLevels& levels = device.state<QualityLevels>();
    const int applied = levels.apply(level, applyExpensive);
    // With no levels set, applied is -1.
    if (applied != level)
        device.log().warn("Quality level {} is not one of the device's {}: level {} is used", level,
                          levels.levels().size(), applied);
    return applied;
}

int qualityLevel(const engine::Device& device) {
    const QualityLevels* levels = device.findState<QualityLevels>();
    return levels != nullptr ? levels->current() : -1;
}

DrawQuality drawQuality(const engine::Device& device) {
    const QualityLevels* levels = device.findState<QualityLevels>();
    return levels != nullptr ? levels->drawing() : DrawQuality{};
}

}  // namespace render
