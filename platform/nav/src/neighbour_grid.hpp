#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace nav::detail {

// Agents binned by their flat position (x, z) into square cells, filled anew each step: the
// neighbours of a point are read from the few cells around it instead of from every agent.
// Points outside the covered area fall into its border cells, so nothing is ever lost.
class NeighbourGrid {
  public:
    struct Entry {
        glm::vec2 position{0.0f};
        float radius = 0.0f;
        std::uint32_t slot = 0;  // the caller's own index
    };

    // The area covered and the cell size; entries are dropped.
    void cover(glm::vec2 min, glm::vec2 max, float cellSize);
    void clear();
    void add(const Entry& entry) { pending_.push_back(entry); }
    // Sorts the entries added since clear() into their cells.
    void finish();

    // Calls `visit(entry)` for every entry in the cells within `range` of `point` (a superset
    // of the entries within that distance).
    template <class Visit>
    void forEachNear(glm::vec2 point, float range, Visit&& visit) const {
        const int x0 = column(point.x - range), x1 = column(point.x + range);
        const int z0 = row(point.y - range), z1 = row(point.y + range);
        for (int z = z0; z <= z1; ++z) {
            const std::size_t rowStart = static_cast<std::size_t>(z * columns_);
            const std::uint32_t first = cellStart_[rowStart + static_cast<std::size_t>(x0)];
            const std::uint32_t last = cellStart_[rowStart + static_cast<std::size_t>(x1) + 1];
            for (std::uint32_t k = first; k < last; ++k) visit(sorted_[k]);
        }
    }

  private:
    int column(float x) const;
    int row(float z) const;
    std::size_t cellOf(glm::vec2 point) const;

    glm::vec2 min_{0.0f};
    float inverseCell_ = 1.0f;
    int columns_ = 1;
    int rows_ = 1;
    std::vector<Entry> pending_;
    std::vector<Entry> sorted_;
    // Where each cell's entries start in sorted_; one more than the cells, the last the end.
    // Cells of a row are consecutive, so a row's run of cells is one range of sorted_.
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint32_t> cursor_;  // the sort's next free place per cell
};

}  // namespace nav::detail
