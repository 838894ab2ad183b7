/*
 * Offers static logging calls that find the backend through the device at the moment of each call,
 * so callers need no component of their own and hold no pointer that could go stale. Text and
 * integer values keep separate overloads here; an integer is turned into text only in the backend.
 */
#include "services/app_analytics.hpp"

#include "services/analytics_backend.hpp"
#include "services/singleton_fields.hpp"

namespace Korvel {

using Analytics::AnalyticsBackend;

void AppAnalytics::LogScreen(engine::Device& device, std::string_view screenName) {
    if (AnalyticsBackend* backend = AnalyticsBackend::ins(device)) backend->LogScreen(screenName);
}

void AppAnalytics::LogEvent(engine::Device& device, std::string_view eventName,
                            std::string_view parameterName, std::string_view parameterValue) {
    if (AnalyticsBackend* backend = AnalyticsBackend::ins(device))
        backend->LogEvent(eventName, parameterName, parameterValue);
}

void AppAnalytics::LogEvent(engine::Device& device, std::string_view eventName,
                            std::string_view parameterName, int parameterValue) {
    if (AnalyticsBackend* backend = AnalyticsBackend::ins(device))
        backend->LogEvent(eventName, parameterName, parameterValue);
}

void registerAppAnalytics(engine::Registry& registry) {
    addSingleton<AppAnalytics>(registry, "AppAnalytics");
}

}  // namespace Korvel
