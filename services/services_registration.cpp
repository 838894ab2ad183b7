/*
 * Gathers the registration of the service components behind one call, so a new service component
 * joins the others by adding its register function to this list.
 */
#include "services/services_registration.hpp"

#include "services/analytics_backend.hpp"
#include "services/app_analytics.hpp"
#include "services/crash_logger.hpp"
#include "services/korvel_mediation.hpp"
#include "services/my_app_start.hpp"

void registerServices(engine::Registry& registry) {
    Korvel::registerAppAnalytics(registry);
    Korvel::Analytics::registerAnalyticsBackend(registry);
    Korvel::Analytics::registerCrashLogger(registry);
    Korvel::Mediation::registerKorvelMediation(registry);
    registerMyAppStart(registry);
}
