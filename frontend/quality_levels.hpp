#pragma once

#include <span>
#include <string_view>

#include "render/draw_quality.hpp"

namespace engine {
class Device;
}

// The game's quality levels, lowest first: what each lets the drawing spend and the device
// rating from which the automatic choice takes it.
struct QualityLevelRow {
    std::string_view name;
    float threshold;  // the lowest rating that reaches the level
    render::DrawQuality drawing;
};

std::span<const QualityLevelRow> qualityLevelTable();

// Gives the device the game's quality levels, the highest in use until one is chosen.
void installQualityLevels(engine::Device& device);
