#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

namespace engine {
class Device;
}

namespace game_services {

// How the client is set up before its first sign-in; the default asks for nothing extra.
struct SignInConfig {
    std::vector<std::string> scopes;
};

// Signing the local user in to the game services. The result of an authentication arrives
// once, on the main thread, possibly before authenticate returns.
class SignIn {
  public:
    using Result = std::function<void(bool success)>;

    virtual ~SignIn() = default;
    virtual bool authenticated() const = 0;
    virtual void initialise(const SignInConfig& config) = 0;
    virtual void setDebugLogging(bool on) = 0;
    virtual void authenticate(Result done) = 0;
    // The signed-in user's display name; empty before a successful sign-in.
    virtual std::string userName() const = 0;
};

// A device without a platform account service: the user given at construction signs in at
// once; with no user every authentication fails.
class LocalSignIn final : public SignIn {
  public:
    LocalSignIn(std::string user, std::shared_ptr<spdlog::logger> logger);

    bool authenticated() const override { return signedIn_; }
    void initialise(const SignInConfig& config) override;
    void setDebugLogging(bool on) override { debug_ = on; }
    void authenticate(Result done) override;
    std::string userName() const override { return signedIn_ ? user_ : std::string(); }

    bool initialised() const { return initialised_; }
    bool debugLogging() const { return debug_; }

  private:
    std::string user_;
    std::shared_ptr<spdlog::logger> logger_;
    bool initialised_ = false;
    bool debug_ = false;
    bool signedIn_ = false;
};

// The device's sign-in, once installed; nullptr before.
SignIn* findSignIn(engine::Device& device);
void installSignIn(engine::Device& device, std::unique_ptr<SignIn> signIn);

}  // namespace game_services
