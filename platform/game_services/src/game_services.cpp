/*
 * Keeps one game-services client per device, in a slot held in the device's state, and gives
 * report outcomes their log wording. The slot owns the client, and find only lends a pointer to
 * it.
 */
#include "game_services/game_services.hpp"

#include "engine/device.hpp"

namespace game_services {

namespace {
struct ClientSlot {
    std::unique_ptr<GameServices> client;
};
}  // namespace

std::string_view describe(ReportOutcome outcome) {
    switch (outcome) {
        case ReportOutcome::Sent:
            return "sent";
        case ReportOutcome::NotSignedIn:
            return "not signed in";
        case ReportOutcome::UnknownBoard:
            return "unknown leaderboard";
        case ReportOutcome::Failed:
            return "failed";
    }
    return "failed";
}

GameServices* find(engine::Device& device) {
    const ClientSlot* slot = device.findState<ClientSlot>();
    return slot != nullptr ? slot->client.get() : nullptr;
}

void install(engine::Device& device, std::unique_ptr<GameServices> client) {
    // The assignment destroys any earlier client, so pointers got from find before it must not be
    // used afterwards.
    device.state<ClientSlot>().client = std::move(client);
}

}  // namespace game_services
