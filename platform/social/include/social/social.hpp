#pragma once

#include <functional>
#include <memory>

namespace engine {
class Device;
}

namespace social {

// The device's social SDK. Only its initialisation is used: `done` runs once, on the main
// thread, when the SDK is ready (possibly before initialise returns).
class SocialSdk {
  public:
    using Completion = std::function<void()>;

    virtual ~SocialSdk() = default;
    virtual void initialise(Completion done) = 0;
    virtual bool initialised() const = 0;
};

// A device without a platform SDK: ready at once.
class ImmediateSocialSdk final : public SocialSdk {
  public:
    void initialise(Completion done) override;
    bool initialised() const override { return initialised_; }

  private:
    bool initialised_ = false;
};

// The device's SDK: the installed one, or the immediate stand-in on first use.
SocialSdk& sdk(engine::Device& device);
void install(engine::Device& device, std::unique_ptr<SocialSdk> sdk);

}  // namespace social
