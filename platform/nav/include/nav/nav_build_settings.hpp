#pragma once

namespace nav {

// How the walkable mesh is voxelised and simplified. The defaults suit a small arena with
// fighters of about 0.5 radius and 2 height. Lengths are in world units.
struct NavBuildSettings {
    float cellSize = 0.25f;        // horizontal voxel size: the finest detail the mesh keeps
    float cellHeight = 0.1f;       // vertical voxel size
    float agentHeight = 2.0f;      // clearance an agent needs under an overhang
    float agentRadius = 0.5f;      // the walkable area keeps this far from walls and obstacles
    float agentMaxClimb = 0.4f;    // step height an agent walks up
    float agentMaxSlope = 45.0f;   // degrees; steeper faces are not walkable
    float regionMinSize = 2.0f;    // islands smaller than this side length are dropped
    float regionMergeSize = 5.0f;  // regions smaller than this side length merge into neighbours
    float edgeMaxLength = 12.0f;   // longest border edge before it is split
    float edgeMaxError = 1.3f;     // in cells: how far a simplified border may stray
    float detailSampleDistance = 6.0f;  // in cells: height sampling of the detail mesh
    float detailSampleMaxError = 1.0f;  // in cell heights
};

}  // namespace nav
