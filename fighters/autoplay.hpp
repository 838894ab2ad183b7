#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/random.hpp"
#include "engine/system.hpp"

namespace engine {
class Device;
}
class PlayerManager;

// Plays the device's own fighter through the real input path, as a person with one finger
// would: it drags the joystick toward the nearest fighter (round the blocks in its way), lets
// go and taps to punch once it is close and locked on, and taps to escape when carried (eagerly
// on some carries, lazily on others, so that some carries end in a throw). A first-play page is
// closed by a drag. The touches are queued after the frame's late ticks and reach the game in
// the next frame. Once a match, it first walks onto the arena's rewarded-ad pickup and waits
// there for the video (a while at most, as none may come).
class AutoplayPilot : public engine::System {
  public:
    // The pilot draws from a generator of its own: a match replayed from its recorded input,
    // without the pilot, must see the device's shared generator give the same numbers.
    AutoplayPilot(engine::Device& device, std::uint64_t seed) : device_(device), random_(seed) {}
    void afterLateUpdate() override;

    // Where the finger lands to drag (screen pixels): clear of the upper panels.
    static constexpr glm::vec2 kDragAnchor{320.0f, 200.0f};

  private:
    void drag(glm::vec2 direction);
    void lift();
    void tap();
    void escapeTaps(const PlayerManager& me);
    void fight(PlayerManager& me);
    PlayerManager* nearestOther(const PlayerManager& me) const;
    void walkTo(const PlayerManager& me, glm::vec3 target);
    glm::vec2 headingAround(glm::vec3 here, glm::vec3 target);
    static glm::vec2 turned(glm::vec2 direction, float degrees);
    bool firstPlayPageShown() const;
    bool visitPickup(PlayerManager& me);

    engine::Device& device_;
    engine::Random random_;
    long long frame_ = 0;
    long long lastTap_ = -1000;
    bool fingerDown_ = false;
    bool wasCarried_ = false;
    bool eagerEscape_ = false;
    int turnSide_ = 1;          // the side it last turned to round a block
    int pickupDoneScene_ = -1;  // the scene whose pickup was visited
    long long pickupWalk_ = 0;  // frames spent walking to the pickup
    long long pickupWait_ = 0;  // frames spent on it
};

// Adds the pilot to a device (once; a second call changes nothing).
void installAutoplay(engine::Device& device, std::uint64_t seed = 1);
