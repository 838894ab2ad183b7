/*
 * Holds one table that serves two readers: callers can view whole rows, thresholds included, while
 * the device receives only names and drawing settings. Both keep the table's order, so an index
 * means the same level in either.
 */
#include "frontend/quality_levels.hpp"

#include <array>
#include <string>
#include <vector>

#include "engine/device.hpp"

namespace {

using render::FigureDetail;

// Starts at a threshold of 0, so that every device reaches a level.
constexpr std::array<QualityLevelRow, 6> kLevels{{
    {"Very Low", 0.0f, {false, 0.5f, 0.25f, FigureDetail::Simple}},
    {"Low", 0.75f, {false, 0.7f, 0.5f, FigureDetail::Simple}},
    {"Medium", 1.0f, {true, 0.85f, 0.75f, FigureDetail::Simple}},
    {"High", 1.5f, {true, 1.0f, 0.85f, FigureDetail::Full}},
    {"Very High", 2.0f, {true, 1.0f, 1.0f, FigureDetail::Full}},
    {"Ultra", 2.5f, {true, 1.0f, 1.0f, FigureDetail::Full}},
}};

}  // namespace

std::span<const QualityLevelRow> qualityLevelTable() {
    // The view points into static storage, so it stays valid for the whole run.
    return kLevels;
}

void installQualityLevels(engine::Device& device) {
    std::vector<render::QualityLevel> levels;
    for (const QualityLevelRow& row : kLevels)
        levels.push_back({std::string(row.name), row.drawing});
    // The second argument is an index, not a count: six rows give 5, "Ultra".
    device.state<render::QualityLevels>().setLevels(std::move(levels),
                                                    static_cast<int>(kLevels.size()) - 1);
}
