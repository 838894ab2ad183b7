#pragma once

#include <spdlog/logger.h>

#include "nav/nav_build_settings.hpp"
#include "nav/nav_geometry.hpp"
#include "nav/nav_status.hpp"
#include "tile_data.hpp"

namespace nav::detail {

struct TileBuild {
    NavStatus status = NavStatus::buildFailed;
    TileData tile;
};

// Checks what Recast would otherwise assert on or read out of bounds.
NavStatus validateBuildInput(const NavInput& input, const NavBuildSettings& settings,
                             spdlog::logger& logger);

// Voxelises the input and builds one Detour tile from it.
TileBuild buildTile(const NavInput& input, const NavBuildSettings& settings,
                    spdlog::logger& logger);

}  // namespace nav::detail
