#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

namespace engine {

// Options for a device's log. Lines go to standard error and, when `file` is set, to that file
// too. Texts are written exactly as given (colour mark-up included).
struct LogSettings {
    std::string name = "brawl";
    std::string file;
    spdlog::level::level_enum level = spdlog::level::info;
    bool toStderr = true;
};

std::shared_ptr<spdlog::logger> makeLogger(const LogSettings& settings);
// Parses "trace", "debug", "info", "warn", "error", "off"; false for anything else.
bool parseLogLevel(std::string_view text, spdlog::level::level_enum& level);

}  // namespace engine
