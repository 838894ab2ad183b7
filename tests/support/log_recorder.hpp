#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

namespace test_support {

// A logger of its own (registered nowhere) whose last lines a test can read back.
struct LogRecorder {
    struct Options {
        std::size_t lines = 256;  // how many of the last lines are kept
        spdlog::level::level_enum level = spdlog::level::info;
        std::string pattern = "%l %v";  // empty: spdlog's default pattern
    };

    explicit LogRecorder(const std::string& name) : LogRecorder(name, Options{}) {}
    LogRecorder(const std::string& name, const Options& options);

    bool contains(const std::string& text) const;
    // How many kept lines hold `text`.
    std::size_t count(const std::string& text) const;

    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    std::shared_ptr<spdlog::logger> logger;
};

// Keeps the debug lines too, the last `lines` of them.
inline LogRecorder::Options withDebugLines(std::size_t lines = 256) {
    LogRecorder::Options options;
    options.lines = lines;
    options.level = spdlog::level::debug;
    return options;
}

}  // namespace test_support
