#pragma once

#include <exception>
#include <string_view>

#include "arena/singleton.hpp"
#include "engine/registry.hpp"

namespace Korvel::Analytics {

// The crash reporter's door: the game connects no crash-reporting service, so both calls
// are accepted and dropped.
class CrashLogger : public Singleton<CrashLogger> {
  public:
    void LogException(const std::exception& exception);
    void Log(std::string_view s);
};

void registerCrashLogger(engine::Registry& registry);

}  // namespace Korvel::Analytics
