#pragma once

#include <string_view>

#include "arena/singleton.hpp"
#include "engine/registry.hpp"

namespace Korvel {

// The one door through which game code records analytics: each call goes on, unchanged, to
// the scene's analytics backend (nothing happens when the scene has none).
class AppAnalytics : public Singleton<AppAnalytics> {
  public:
    static void LogScreen(engine::Device& device, std::string_view screenName);
    static void LogEvent(engine::Device& device, std::string_view eventName,
                         std::string_view parameterName, std::string_view parameterValue);
    static void LogEvent(engine::Device& device, std::string_view eventName,
                         std::string_view parameterName, int parameterValue);
};

void registerAppAnalytics(engine::Registry& registry);

}  // namespace Korvel
