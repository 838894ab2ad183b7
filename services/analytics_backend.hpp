#pragma once

#include <string_view>

#include "arena/singleton.hpp"
#include "engine/registry.hpp"

namespace Korvel::Analytics {

// The only component that talks to the analytics SDK. Screen views and events reach the
// device's analytics client when one is installed (a developer's recording file); a device
// without one drops them, which is how the game ships.
class AnalyticsBackend : public Singleton<AnalyticsBackend> {
  public:
    static constexpr std::string_view kInitWarning =
        "AnalyticsBackend: no analytics service is connected; screen views and events are "
        "recorded only to a developer's file";

    void Init();
    void LogScreen(std::string_view screenName);
    void LogEvent(std::string_view name, std::string_view parameterName,
                  std::string_view paramaterValue);
    void LogEvent(std::string_view name, std::string_view parameterName, int paramaterValue);
};

void registerAnalyticsBackend(engine::Registry& registry);

}  // namespace Korvel::Analytics
