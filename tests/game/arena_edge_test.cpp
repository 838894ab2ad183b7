// The arena's edges: a throw toward a wall never carries its victim beyond it.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math.hpp"
#include "fight_lab.hpp"

namespace game_testing {
namespace {

constexpr float kArenaHalf = 12.0f;  // the Arena floor is 24 units across

// The thrower stands one step from a wall, facing it, with the victim in its hand: the throw's
// arc (about five units long) would end in the water beyond.
TEST(ArenaEdge, AFighterThrownAtTheWallLandsBackOnTheFloor) {
    struct Case {
        const char* wall;
        glm::vec3 at;
        float yaw;  // degrees about the vertical: 0 faces +z, 90 faces +x
    };
    const Case cases[] = {
        {"east", {kArenaHalf - 1.0f, 0.0f, 0.0f}, 90.0f},
        {"west", {-(kArenaHalf - 1.0f), 0.0f, 2.0f}, -90.0f},
        {"south", {1.0f, 0.0f, -(kArenaHalf - 1.0f)}, 180.0f},
    };
    for (const Case& c : cases) {
        SoloMatch m("arena");
        ASSERT_TRUE(m.started);
        PlayerManager& sam = m.human();
        PlayerManager& bot = m.bot(0);
        sam.transform().setPositionAndRotation(c.at, engine::math::euler({0.0f, c.yaw, 0.0f}));
        bot.transform().setPosition(c.at);
        grab(sam, bot);
        ASSERT_TRUE(m.lab.runUntil([&] { return bot.onAir; }, 60 * 5)) << c.wall;
        float farthest = 0.0f;
        const bool landed = m.lab.runUntil(
            [&] {
                const glm::vec3 p = bot.transform().position();
                farthest = std::max({farthest, std::abs(p.x), std::abs(p.z)});
                return !bot.onAir;
            },
            60 * 3);
        ASSERT_TRUE(landed) << c.wall;
        const glm::vec3 p = bot.transform().position();
        EXPECT_LT(std::max(std::abs(p.x), std::abs(p.z)), kArenaHalf) << c.wall;
        EXPECT_LT(farthest, kArenaHalf + 0.5f) << c.wall;  // never out over the water
        EXPECT_GT(p.y, -0.5f) << c.wall;
    }
}

}  // namespace
}  // namespace game_testing
