/*
 * Hooks handlers into the device's private room news that print a room code or its refusal, and
 * counts refusals in the device's own state so that they can be asked about later.
 */
#include "private_room_report.hpp"

#include <cstdio>

#include "match/private_room_news.hpp"

namespace {
struct Refusals {
    int count = 0;
};
}  // namespace

void reportPrivateRooms(engine::Device& device, bool headless) {
    PrivateRoomNews& news = PrivateRoomNews::of(device);
    news.codeShown = [](const std::string& code) {
        std::printf("room code: %s\n", code.c_str());
        // Output to a pipe is usually held back in a buffer, so without the flush a waiting script
        // could get the code too late.
        std::fflush(stdout);
    };
    news.codeRefused = [&device, headless](const std::string& reason) {
        std::fprintf(stderr, "brawl: the room code was refused: %s\n", reason.c_str());
        ++device.state<Refusals>().count;
        if (headless) device.facts().quitRequested = true;
    };
}

bool privateRoomRefused(engine::Device& device) {
    return device.state<Refusals>().count > 0;
}
