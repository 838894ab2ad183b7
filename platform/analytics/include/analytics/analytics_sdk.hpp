#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Device;
}

namespace analytics {

// One named string parameter of an event; events keep their parameters in the order given.
struct Parameter {
    std::string name;
    std::string value;
};

// The device's analytics client. Calls come on the device's main thread and return at once;
// what a client does with a call (send, write, drop) is its own affair.
class AnalyticsSdk {
  public:
    virtual ~AnalyticsSdk() = default;
    virtual void logEvent(std::string_view name, const std::vector<Parameter>& parameters) = 0;
    virtual void logScreen(std::string_view screenName) = 0;
};

// The device's client, once installed; nullptr before (and then nothing is recorded).
AnalyticsSdk* find(engine::Device& device);
// Installs `client` as the device's analytics client, replacing any earlier one.
void install(engine::Device& device, std::unique_ptr<AnalyticsSdk> client);

}  // namespace analytics
