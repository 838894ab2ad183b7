/*
 * Builds spdlog loggers from settings and turns level names into spdlog levels.
 */
#include "engine/log.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

std::shared_ptr<spdlog::logger> makeLogger(const LogSettings& settings) {
    std::vector<spdlog::sink_ptr> sinks;
    if (settings.toStderr) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    // The false argument appends to an existing file instead of truncating it. With neither sink
    // chosen the logger has no output.
    if (!settings.file.empty())
        sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(settings.file, false));
    auto logger = std::make_shared<spdlog::logger>(settings.name, sinks.begin(), sinks.end());
    logger->set_level(settings.level);
    logger->set_pattern("[%H:%M:%S.%e] [%n] [%^%l%$] %v");
    // Warnings and worse are flushed at once, so they are not left in a buffer if the process
    // dies.
    logger->flush_on(spdlog::level::warn);
    return logger;
}

// Matches exact lower-case names only. On an unknown name level keeps its value, so a caller can
// preset a default.
bool parseLogLevel(std::string_view text, spdlog::level::level_enum& level) {
    static constexpr std::pair<std::string_view, spdlog::level::level_enum> kLevels[] = {
        {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},   {"warn", spdlog::level::warn},
        {"error", spdlog::level::err},   {"off", spdlog::level::off}};
    for (const auto& [name, value] : kLevels)
        if (name == text) {
            level = value;
            return true;
        }
    return false;
}

}  // namespace engine
