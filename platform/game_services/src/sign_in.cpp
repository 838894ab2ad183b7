/*
 * Provides a sign-in without a platform account and stores the device's sign-in object in a slot
 * that owns it. initialise must run before authenticate, or authentication fails.
 */
#include "game_services/sign_in.hpp"

#include "engine/device.hpp"

namespace game_services {

namespace {
struct SignInSlot {
    std::unique_ptr<SignIn> signIn;
};
}  // namespace

LocalSignIn::LocalSignIn(std::string user, std::shared_ptr<spdlog::logger> logger)
    : user_(std::move(user)), logger_(std::move(logger)) {}

void LocalSignIn::initialise(const SignInConfig& config) {
    initialised_ = true;
    // The logger may be null here, so it is tested before each use.
    if (debug_ && logger_)
        logger_->debug("Game services set up with {} scope(s)", config.scopes.size());
}

void LocalSignIn::authenticate(Result done) {
    // Worked out afresh on each call, so an early failure can be followed by a success once
    // initialise has run.
    signedIn_ = initialised_ && !user_.empty();
    if (debug_ && logger_)
        logger_->debug("Game services sign-in {}", signedIn_ ? "succeeded" : "failed");
    if (done) done(signedIn_);
}

SignIn* findSignIn(engine::Device& device) {
    const SignInSlot* slot = device.findState<SignInSlot>();
    return slot != nullptr ? slot->signIn.get() : nullptr;
}

void installSignIn(engine::Device& device, std::unique_ptr<SignIn> signIn) {
    // Destroys the previous sign-in object, ending any pointer findSignIn gave out.
    device.state<SignInSlot>().signIn = std::move(signIn);
}

}  // namespace game_services
