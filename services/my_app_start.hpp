#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"

// A scene's second door to the advertising SDK: it turns on the client-side callbacks at its
// start and passes pause and resume on (with the wrapper in the same scene, the SDK hears
// each pause twice).
class MyAppStart : public engine::Component {
  public:
    void start() override;
    void onApplicationPause(bool isPaused) override;
};

void registerMyAppStart(engine::Registry& registry);
