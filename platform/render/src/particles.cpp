/*
 * Simulates particles on the CPU and draws them as billboards. An emitter registers with the
 * ParticleSystem when it awakes, and the system's afterUpdate then steps each active emitter once
 * per frame. New particles come from bursts, through play and emit, and from a steady rate that
 * simulate accrues; both end in spawn, which enforces the particle limit. The quality level's
 * budget scales bursts, rate and limit. collect turns the living particles into billboards, fading
 * size and colour with age.
 */
#include "render/particles.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/device.hpp"
#include "engine/game_object.hpp"
#include "render/draw_list.hpp"
#include "render/draw_quality.hpp"

namespace render {

namespace {

constexpr int kMaxBurst = 4096;

glm::vec3 unitOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    return std::isfinite(length) && length > 1e-6f ? v / length : fallback;
}

}  // namespace

void ParticleEmitter::awake() {
    // Estimates how far a particle travels, plus its size: speed 2, lifetime 3, spread 0.5 and
    // size 1 give 2 * 3 * 1.5 + 1 = 10, so a box 20 wide.
    const float reach = std::max(speed, 0.0f) * std::max(lifetime, 0.0f) * (1.0f + speedSpread) +
                        std::max(size, endSize);
    boundsCenter = glm::vec3(0.0f);
    boundsSize = glm::vec3(std::max(reach * 2.0f, 0.1f));
    if (auto* system = device().findSystem<ParticleSystem>()) {
        // Seeding has to come before play at the end, since the first burst already draws random
        // numbers.
        random_.reseed(system->nextSeed());
        system->add(*this);
    } else {
        device().log().error("ParticleEmitter on '{}' will never move: no particle system",
                             gameObject().name());
    }
    Renderer::awake();
    if (playOnAwake) play();
}

void ParticleEmitter::onEnable() {
    Renderer::onEnable();
    // The first enable only sets the flag, so playOnEnable acts from the second one on and the
    // first start is left to playOnAwake.
    if (playOnEnable && shownOnce_) play();
    shownOnce_ = true;
}

// Restarts the cycle without removing particles that are still alive; clear does that.
void ParticleEmitter::play() {
    emitting_ = true;
    cycleTime_ = 0.0f;
    rateCarry_ = 0.0f;
    emit(burst);
}

void ParticleEmitter::stop() {
    // Living particles are kept, and simulate goes on moving them until they expire.
    emitting_ = false;
}

void ParticleEmitter::clear() {
    particles_.clear();
}

glm::vec3 ParticleEmitter::randomDirection() {
    const float cone = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's cap
    // instead of bunching them at the axis. The angle is measured from the axis: 90 degrees and a
    // draw of 0.5 give a cosine of 0.5, so 60 degrees off the axis.
    const float cosTheta = 1.0f - random_.value() * (1.0f - std::cos(cone));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random_.value() * glm::two_pi<float>();
    const glm::vec3 axis = unitOr(direction, glm::vec3(0, 1, 0));
    // Crossing a nearly vertical axis with up would give almost zero and could not be normalised,
    // so x is used there instead.
    const glm::vec3 helper = std::abs(axis.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 x = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 y = glm::cross(axis, x);
    return axis * cosTheta + (x * std::cos(phi) + y * std::sin(phi)) * sinTheta;
}

float ParticleEmitter::budget() const {
    return drawQuality(device()).particleBudget;
}

// Bursts shrink with the quality level's budget, rounded up so that a small burst still shows;
// the steady rate shrinks where it accrues.
void ParticleEmitter::emit(int count) {
    // With a budget of 0.25 a burst of 3 becomes ceil(0.75) = 1.
    if (count > 0) spawn(static_cast<int>(std::ceil(static_cast<float>(count) * budget())));
}

void ParticleEmitter::spawn(int count) {
    if (count <= 0) return;
    const int cap = static_cast<int>(std::ceil(static_cast<float>(maxParticles) * budget()));
    // Goes negative when the budget drops below what is already alive; nothing is then spawned
    // until enough particles expire.
    const int room = std::min(kMaxBurst, cap) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    // World-space particles take the emitter's place and rotation at birth and then move on their
    // own. Others start at the local origin, and collect applies the transform each time.
    const glm::vec3 origin = worldSpace ? transform().position() : glm::vec3(0.0f);
    const glm::quat rotation = worldSpace ? transform().rotation() : glm::quat(1, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        // Speed 4 with a spread of 0.25 gives 3 to 5.
        const float s = std::max(speed, 0.0f) * (1.0f + speedSpread * (random_.value() * 2 - 1));
        const float life =
            std::max(lifetime, 1e-3f) * (1.0f + lifetimeSpread * (random_.value() * 2 - 1));
        particles_.push_back(
            {origin, rotation * (randomDirection() * s), 0.0f, std::max(life, 1e-3f)});
    }
}

void ParticleEmitter::simulate(float dt) {
    if (dt <= 0.0f || !std::isfinite(dt)) return;
    // Drag 2 over 0.1 s keeps 0.8 of the velocity. The clamp stops a long frame from turning the
    // velocity round.
    const float keep = std::clamp(1.0f - drag * dt, 0.0f, 1.0f);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
    }
    // Expired particles go before spawning, so their room is free for new ones in the same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (!emitting_) return;
    cycleTime_ += dt;
    const float cycle = std::max(duration, 1e-3f);
    rateCarry_ += std::max(rate, 0.0f) * budget() * dt;
    // The whole part is spawned and the fraction carried over: 0.48 per step gives 0, 0, then 1
    // with 0.44 left. The upper limit keeps the conversion to int in range.
    const int owed = static_cast<int>(std::min(rateCarry_, static_cast<float>(kMaxBurst)));
    rateCarry_ -= static_cast<float>(owed);
    // Calls spawn, not emit, because the budget is already in the rate and would otherwise be
    // applied twice.
    spawn(owed);
    if (cycleTime_ >= cycle) {
        if (loop) {
            // Keeps the overshoot so that loops do not drift: 2.1 s into a 2 s cycle continues at
            // 0.1. A step longer than several cycles still gives one burst.
            cycleTime_ = std::fmod(cycleTime_, cycle);
            emit(burst);
        } else {
            emitting_ = false;
        }
    }
}

void ParticleEmitter::collect(DrawCollector& out, const glm::mat4& localToWorld) {
    if (particles_.empty()) return;
    // Looks the texture name up again only when it changes, not on every draw.
    if (!textureResolved_ || resolvedTexture_ != texture) {
        textureId_ = out.materials().textureId(texture);
        resolvedTexture_ = texture;
        textureResolved_ = true;
    }
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const glm::vec3 position =
            worldSpace ? p.position : glm::vec3(localToWorld * glm::vec4(p.position, 1.0f));
        out.billboard(position, glm::mix(size, endSize, t), glm::mix(color, endColor, t),
                      textureId_);
    }
}

void ParticleSystem::add(ParticleEmitter& emitter) {
    emitters_.emplace_back(emitter);
}

void ParticleSystem::afterUpdate() {
    std::erase_if(emitters_, [](const engine::Ref<ParticleEmitter>& ref) { return !ref; });
    const float dt = device_.time().deltaTime;
    for (const engine::Ref<ParticleEmitter>& ref : emitters_) {
        ParticleEmitter* emitter = ref.get();
        // A disabled emitter is not stepped, so its particles stay frozen until it is enabled
        // again.
        if (!emitter || !emitter->isActiveAndEnabled()) continue;
        emitter->simulate(dt);
        // Checked after the step, so an emitter that finishes in this frame is destroyed in it;
        // one already on its way out is not destroyed again.
        if (emitter->destroyWhenDone && !emitter->isPlaying() &&
            !emitter->gameObject().isBeingDestroyed())
            device_.destroy(emitter->gameObject());
    }
}

}  // namespace render
