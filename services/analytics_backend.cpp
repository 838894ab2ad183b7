/*
 * Passes screen views and events to the device's analytics client. The client is looked up again
 * on each call and no pointer to it is kept, so these methods need no particular order among
 * themselves. Both event overloads end in the text one.
 */
#include "services/analytics_backend.hpp"

#include <string>

#include "analytics/analytics_sdk.hpp"
#include "services/singleton_fields.hpp"

namespace Korvel::Analytics {

void AnalyticsBackend::Init() {
    device().log().warn("{}", kInitWarning);
}

void AnalyticsBackend::LogScreen(std::string_view screenName) {
    if (analytics::AnalyticsSdk* sdk = analytics::find(device())) sdk->logScreen(screenName);
}

void AnalyticsBackend::LogEvent(std::string_view name, std::string_view parameterName,
                                std::string_view paramaterValue) {
    if (analytics::AnalyticsSdk* sdk = analytics::find(device()))
        sdk->logEvent(name, {{std::string(parameterName), std::string(paramaterValue)}});
}

void AnalyticsBackend::LogEvent(std::string_view name, std::string_view parameterName,
                                int paramaterValue) {
    // The temporary string lives until the call returns, which keeps the view valid; 7 is sent as
    // "7".
    LogEvent(name, parameterName, std::string_view(std::to_string(paramaterValue)));
}

void registerAnalyticsBackend(engine::Registry& registry) {
    addSingleton<AnalyticsBackend>(registry, "AnalyticsBackend");
}

}  // namespace Korvel::Analytics
