#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

// Writes RGBA pixels (rows bottom to top, as OpenGL reads them) as an opaque PNG, top row
// first. False with `error` set when the sizes disagree or the file cannot be written.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgbaBottomUp, std::string& error);

}  // namespace desktop
