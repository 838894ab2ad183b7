/*
 * Captures formatted log lines in a ring buffer and searches them for text. Once more than
 * `options.lines` have been logged, the oldest are gone and no longer found.
 */
#include "support/log_recorder.hpp"

namespace test_support {

LogRecorder::LogRecorder(const std::string& name, const Options& options)
    : sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(options.lines)),
      logger(std::make_shared<spdlog::logger>(name, sink)) {
    logger->set_level(options.level);
    if (!options.pattern.empty()) logger->set_pattern(options.pattern);
}

bool LogRecorder::contains(const std::string& text) const {
    return count(text) > 0;
}

std::size_t LogRecorder::count(const std::string& text) const {
    std::size_t n = 0;
    // Counts matching lines, so a line that holds the text twice adds one.
    for (const std::string& line : sink->last_formatted())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace test_support
