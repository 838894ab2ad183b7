/*
 * Gives both crash-logging calls empty bodies, so a caller gets no output, and registers the
 * component type.
 */
#include "services/crash_logger.hpp"
#include "services/singleton_fields.hpp"

namespace Korvel::Analytics {

void CrashLogger::LogException(const std::exception& /*exception*/) {}

void CrashLogger::Log(std::string_view /*s*/) {}

void registerCrashLogger(engine::Registry& registry) {
    addSingleton<CrashLogger>(registry, "CrashLogger");
}

}  // namespace Korvel::Analytics
