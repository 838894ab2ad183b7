#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "anim/controller.hpp"

namespace anim {

// Outcome of loading a controller: either a complete controller or a message that names the
// source and the offending field ("fighter.json: states[2].transitions[0].to: no state 'Wlak'").
// Nothing is ever half-loaded.
struct ControllerLoad {
    std::shared_ptr<const ControllerDef> controller;
    std::string error;

    explicit operator bool() const { return controller != nullptr; }
};

// Reads a controller from JSON text. `sourceName` starts every error message. When `knownClips`
// is not empty, a state naming a clip outside it is refused.
ControllerLoad parseController(std::string_view text, std::string_view sourceName,
                               std::span<const std::string> knownClips = {});

// Reads and parses a file; the file name starts every error message.
ControllerLoad loadControllerFile(const std::filesystem::path& file,
                                  std::span<const std::string> knownClips = {});

}  // namespace anim
