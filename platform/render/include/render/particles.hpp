#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/random.hpp"
#include "engine/ref.hpp"
#include "engine/system.hpp"
#include "render/material.hpp"
#include "render/renderer.hpp"

namespace engine {
class Device;
}

namespace render {

// A simple particle effect drawn as camera-facing billboards: a burst at the start of each
// cycle and a steady rate while emitting, particles flying out in a cone, falling, growing or
// shrinking and fading over their life. Advanced once per frame with the scaled frame time
// (ParticleSystem), so effects freeze while the time scale is 0. Each emitter draws its random
// numbers from a generator of its own, never from the device's shared one. The device's quality
// level scales how many particles an effect emits and keeps (DrawQuality::particleBudget).
class ParticleEmitter : public Renderer {
  public:
    // Scene data.
    bool playOnAwake = true;
    bool playOnEnable = false;  // play again each time the object is shown after its first
    bool loop = false;
    bool destroyWhenDone = false;  // destroy the object once a finished effect has faded
    bool worldSpace = true;        // particles stay where they were emitted when the object moves
    float duration = 1.0f;         // seconds of one cycle
    int burst = 12;                // particles at the start of each cycle
    float rate = 0.0f;             // particles per second during a cycle
    int maxParticles = 256;
    float lifetime = 0.8f;         // seconds
    float lifetimeSpread = 0.25f;  // fraction by which a particle's life varies
    float speed = 3.0f;
    float speedSpread = 0.5f;               // fraction
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // local: the cone's axis
    float coneAngle = 35.0f;                // degrees from the axis; 180 for every direction
    float gravity = 6.0f;                   // units/s^2 downward
    float drag = 0.0f;                      // fraction of speed lost per second
    float size = 0.3f;
    float endSize = 0.05f;
    glm::vec4 color{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    std::string texture = "Soft";

    void play();
    // Stops emitting; the particles already out live their lives.
    void stop();
    void clear();
    bool isEmitting() const { return emitting_; }
    // Emitting, or particles still alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    void awake() override;
    void onEnable() override;
    void collect(DrawCollector& out, const glm::mat4& localToWorld) override;

    // Called by ParticleSystem once per frame.
    void simulate(float dt);

  private:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
        float life;
    };
    // A burst of `count` within the quality level's particle budget.
    void emit(int count);
    // Adds up to `count` particles, as many as the budgeted cap leaves room for.
    void spawn(int count);
    float budget() const;
    glm::vec3 randomDirection();

    std::vector<Particle> particles_;
    engine::Random random_;
    bool emitting_ = false;
    bool shownOnce_ = false;
    float cycleTime_ = 0.0f;
    float rateCarry_ = 0.0f;  // fractional particles owed by the steady rate
    bool textureResolved_ = false;
    std::string resolvedTexture_;
    TextureId textureId_ = 0;
};

// Advances every particle emitter of the device after the frame ticks.
class ParticleSystem : public engine::System {
  public:
    explicit ParticleSystem(engine::Device& device) : device_(device) {}
    void add(ParticleEmitter& emitter);
    void afterUpdate() override;
    std::uint64_t nextSeed() { return 0x51ed270b27a4c3d1ULL * ++seeds_; }

  private:
    engine::Device& device_;
    std::vector<engine::Ref<ParticleEmitter>> emitters_;
    std::uint64_t seeds_ = 0;
};

}  // namespace render
