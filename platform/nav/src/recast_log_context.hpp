#pragma once

#include <Recast.h>

#include <spdlog/logger.h>

namespace nav::detail {

// Sends Recast's own warnings and errors to our log; progress lines and timers stay off.
class RecastLogContext : public rcContext {
  public:
    explicit RecastLogContext(spdlog::logger& logger) : rcContext(true), logger_(logger) {
        enableTimer(false);
    }

  protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        const std::string_view text(message, static_cast<std::size_t>(length));
        if (category == RC_LOG_ERROR) logger_.error("recast: {}", text);
        if (category == RC_LOG_WARNING) logger_.warn("recast: {}", text);
    }

  private:
    spdlog::logger& logger_;
};

}  // namespace nav::detail
