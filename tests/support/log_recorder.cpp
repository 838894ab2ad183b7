#include "support/log_recorder.hpp"

#include <mutex>

#include <spdlog/sinks/base_sink.h>

namespace test_support {

// Counts the lines that pass the logger's level, where the ring buffer keeps only the last.
class LogRecorder::LineCounter final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::size_t lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

  protected:
    void sink_it_(const spdlog::details::log_msg&) override { ++lines_; }
    void flush_() override {}

  private:
    std::size_t lines_ = 0;
};

LogRecorder::LogRecorder(const std::string& name, const Options& options)
    : sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(options.lines)),
      counter(std::make_shared<LineCounter>()),
      logger(std::make_shared<spdlog::logger>(name, spdlog::sinks_init_list{sink, counter})) {
    logger->set_level(options.level);
    if (!options.pattern.empty()) logger->set_pattern(options.pattern);
}

bool LogRecorder::contains(const std::string& text) const {
    return count(text) > 0;
}

std::size_t LogRecorder::written() const {
    return counter->lines();
}

std::size_t LogRecorder::count(const std::string& text) const {
    std::size_t n = 0;
    for (const std::string& line : sink->last_formatted())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace test_support
