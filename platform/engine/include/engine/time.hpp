#pragma once

namespace engine {

// The device's clock, advanced once per frame by Device::tick. Scaled values stop while
// timeScale is 0; frames keep ticking with a deltaTime of 0.
struct Time {
    float deltaTime = 0.0f;          // scaled seconds of this frame
    float unscaledDeltaTime = 0.0f;  // seconds of this frame
    float timeScale = 1.0f;
    double time = 0.0;                     // scaled seconds since start
    double unscaledTime = 0.0;             // seconds since start
    float fixedDeltaTime = 0.02f;          // physics step
    float maximumDeltaTime = 1.0f / 3.0f;  // scaled time one frame may feed the physics
    long long frameCount = 0;
    int targetFrameRate = -1;  // -1: as fast as the platform allows (or vsync)
    int vSyncCount = 0;        // 0: off; n: wait for every n-th vertical blank
};

}  // namespace engine
