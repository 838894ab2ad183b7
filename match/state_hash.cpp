/*
 * Folds a match's state into one 64-bit number by feeding values in a fixed order through a
 * running hash. Each add() overload widens its value to 64 bits and passes it to the byte loop, so
 * the order of the calls is part of the result. Adding, dropping or reordering a value changes the
 * digests, and they no longer compare with earlier ones.
 */
#include "match/state_hash.hpp"

#include <algorithm>
#include <bit>
#include <vector>

#include <fmt/format.h>

#include "fighters/player_manager.hpp"
#include "match/statics.hpp"

namespace {

// 64-bit FNV-1a: small, and the same on every machine.
class Fnv {
  public:
    void add(std::uint64_t value) {
        // Bytes are taken by shifting, lowest first, so the machine's own byte order has no
        // effect.
        for (int byte = 0; byte < 8; ++byte) {
            hash_ ^= (value >> (8 * byte)) & 0xffu;
            hash_ *= kPrime;
        }
    }
    // Taking the bits keeps 0.0 and -0.0 apart, although they compare equal.
    void add(float value) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value))); }
    // Going through int64 extends the sign: -1 enters as eight 0xff bytes.
    void add(int value) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); }
    void add(bool value) { add(static_cast<std::uint64_t>(value ? 1 : 0)); }
    void add(const glm::vec3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    std::uint64_t value() const { return hash_; }

  private:
    static constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Fighters by view id, so the digest does not depend on the order objects were made in.
std::vector<PlayerManager*> fightersByView(engine::Device& device) {
    std::vector<PlayerManager*> out;
    for (engine::GameObject* object : device.findGameObjectsWithTag("Player"))
        if (auto* fighter = object->getComponent<PlayerManager>()) out.push_back(fighter);
    // std::sort is not stable, so a repeatable order relies on the view ids being distinct.
    std::sort(out.begin(), out.end(), [](const PlayerManager* a, const PlayerManager* b) {
        return a->viewId() < b->viewId();
    });
    return out;
}

void addFighter(Fnv& fnv, const PlayerManager& fighter) {
    fnv.add(fighter.viewId());
    fnv.add(fighter.transform().position());
    fnv.add(fighter.Health);
    fnv.add(fighter.holdingPlayer);
    fnv.add(fighter.beingCarried);
}

}  // namespace

std::uint64_t matchStateHash(engine::Device& device) {
    Fnv fnv;
    for (const PlayerManager* fighter : fightersByView(device)) addFighter(fnv, *fighter);
    // Empty slots are hashed too, so a minion moving to another slot changes the digest even with
    // the same master.
    for (int master : Statics::of(device).minionMasters) fnv.add(master);
    return fnv.value();
}

std::string hashText(std::uint64_t hash) {
    return fmt::format("{:016x}", hash);
}
