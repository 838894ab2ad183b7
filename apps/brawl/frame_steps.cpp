/*
 * Runs one tick between network steps, playback replacing dt before anything uses it.
 */
#include "frame_steps.hpp"

void FrameSteps::frame(engine::Device& device, float dt) {
    network.beforeFrame();
    if (player != nullptr && !player->done()) dt = player->feed(device);
    if (recorder != nullptr) recorder->capture(device, dt);
    device.tick(dt);
    network.afterFrame(dt);
}
