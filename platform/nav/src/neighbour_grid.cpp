/*
 * Bins points into a grid stored row by row in one flat array, so that nearby entries can be read
 * as short runs. cover() fixes the area, entries then collect in pending_, and finish() sorts them
 * into sorted_, the array the lookups read. clear() by itself empties only pending_, so lookups
 * keep giving the last sorted entries until the next finish().
 */
#include "neighbour_grid.hpp"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace nav::detail {

namespace {

int clampedCell(float offset, float inverseCell, int count) {
    const float cell = std::floor(offset * inverseCell);
    if (!(cell >= 0.0f)) return 0;  // also NaN
    // The cap comes before the cast because turning a float beyond int's range into an int is
    // undefined.
    return std::min(static_cast<int>(std::min(cell, 1e6f)), count - 1);
}

}  // namespace

void NeighbourGrid::cover(glm::vec2 min, glm::vec2 max, float cellSize) {
    min_ = min;
    inverseCell_ = 1.0f / cellSize;
    const glm::vec2 span = glm::max(max - min, glm::vec2(cellSize));
    columns_ = static_cast<int>(std::ceil(span.x * inverseCell_));
    rows_ = static_cast<int>(std::ceil(span.y * inverseCell_));
    cellStart_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    clear();
}

void NeighbourGrid::clear() {
    pending_.clear();
}

int NeighbourGrid::column(float x) const {
    return clampedCell(x - min_.x, inverseCell_, columns_);
}

int NeighbourGrid::row(float z) const {
    return clampedCell(z - min_.y, inverseCell_, rows_);
}

std::size_t NeighbourGrid::cellOf(glm::vec2 point) const {
    return static_cast<std::size_t>(row(point.y) * columns_ + column(point.x));
}

// A counting sort: each cell's count, their running sum as start offsets, then each entry at
// its cell's next free place.
void NeighbourGrid::finish() {
    std::fill(cellStart_.begin(), cellStart_.end(), 0u);
    for (const Entry& entry : pending_) ++cellStart_[cellOf(entry.position) + 1];
    // Cells holding 2, 0 and 1 entries make the array 0, 2, 0, 1, which sums to 0, 2, 2, 3.
    for (std::size_t k = 1; k < cellStart_.size(); ++k) cellStart_[k] += cellStart_[k - 1];
    sorted_.resize(pending_.size());
    cursor_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (const Entry& entry : pending_) sorted_[cursor_[cellOf(entry.position)]++] = entry;
}

}  // namespace nav::detail
