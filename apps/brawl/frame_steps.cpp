#include "frame_steps.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/data_files.hpp"
#include "match/game_manager.hpp"
#include "match/match_record.hpp"

void FrameSteps::frame(engine::Device& device, float dt) {
    network.beforeFrame();
    if (player != nullptr && !player->done()) dt = player->feed(device);
    if (recorder != nullptr) recorder->capture(device, dt);
    device.tick(dt);
    network.afterFrame(dt);
}

void runHeadless(engine::Device& device, FrameSteps& steps, int frames, bool alwaysPaced) {
    using Clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<float>(kHeadlessFrameTime));
    auto next = Clock::now();
    for (int i = 0; i < frames && !device.facts().quitRequested && !steps.playbackOver(); ++i) {
        steps.frame(device, kHeadlessFrameTime);
        if (MatchRecord::of(device).ended || !device.data().faults().empty()) break;
        if (steps.network.inProcess()) continue;
        if (alwaysPaced || GameManager::Instance(device) == nullptr) {
            next = std::max(next, Clock::now() - frameTime) + frameTime;
            std::this_thread::sleep_until(next);
        }
    }
}
