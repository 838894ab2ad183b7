// A fighter's health ceiling, ragdoll stiffness and size follow its minions and actions.
#include <gtest/gtest.h>

#include "fight_lab.hpp"
#include "fighters/growth_rules.hpp"
#include "physics_scene/ragdoll_controller.hpp"

namespace game_testing {
namespace {

TEST(Growth, SizeTiersScaleOnEntryAndAnnounceOnlyStepsUp) {
    struct Case {
        int fromCount, toCount;
        int size;                    // tier afterwards
        std::optional<float> scale;  // set by the step
        bool pop;
    } cases[] = {
        {1, 2, 1, 1.02f, true},
        {2, 1, 0, 1.01f, false},
        {0, 0, 0, 1.0f, false},  // tier 0 is rescaled every tick
        {5, 6, 2, 1.06f, true},
        {6, 5, 1, 1.05f, false},
        {2, 5, 1, std::nullopt, false},  // inside a tier the entry scale stays
        {3, 30, 6, 1.3f, true},          // one jump, one pop
        {88, 89, 12, std::nullopt, false},
        {79, 89, 12, 1.89f, true},
        {89, 90, 12, std::nullopt, false},  // beyond the table nothing changes
        {89, 500, 12, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const int from = growth::sizeStep(0, c.fromCount).size;
        const growth::SizeStep step = growth::sizeStep(from, c.toCount);
        const std::string what = std::to_string(c.fromCount) + " -> " + std::to_string(c.toCount);
        EXPECT_EQ(step.size, c.size) << what;
        EXPECT_EQ(step.announce, c.pop) << what;
        ASSERT_EQ(step.scale.has_value(), c.scale.has_value()) << what;
        if (c.scale) {
            EXPECT_NEAR(*step.scale, *c.scale, 1e-5f) << what;
        }
    }
}

TEST(Growth, TheTierTableHasItsBorders) {
    const std::pair<int, int> borders[] = {
        {1, 0},  {2, 1},   {5, 1},   {6, 2},   {9, 2},   {10, 3},  {14, 3}, {15, 4}, {19, 4},
        {20, 5}, {25, 5},  {26, 6},  {31, 6},  {32, 7},  {39, 7},  {40, 8}, {49, 8}, {50, 9},
        {59, 9}, {60, 10}, {69, 10}, {70, 11}, {79, 11}, {80, 12}, {89, 12}};
    for (const auto& [count, tier] : borders) EXPECT_EQ(growth::tierOf(count), tier) << count;
    EXPECT_EQ(growth::tierOf(90), growth::kNoTier);
}

// On a live fighter: the scale follows the count and the step up pops "SIZE" once.
TEST(Growth, AFighterGrowsAndPopsOncePerTierGained) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    sam.minionCount = 3;
    m.lab.frame();
    EXPECT_NEAR(sam.transform().localScale().x, 1.03f, 1e-5f);
    sam.lastPop.clear();
    sam.minionCount = 30;
    m.lab.frame();
    EXPECT_EQ(sam.size, 6);
    EXPECT_NEAR(sam.transform().localScale().x, 1.3f, 1e-5f);
    EXPECT_EQ(sam.lastPop, "SIZE");
    sam.lastPop.clear();
    m.lab.frames(3);
    EXPECT_EQ(sam.lastPop, "");  // no second pop for the same tier
    sam.minionCount = 1;
    m.lab.frame();
    EXPECT_NEAR(sam.transform().localScale().x, 1.01f, 1e-5f);
    EXPECT_EQ(sam.lastPop, "");
}

TEST(Growth, TheCeilingFollowsTheMinionsAndLosingThemCutsHealth) {
    struct Case {
        int before, after;
        float health;  // at the ceiling of `before`
        float maxAfter, healthAfter;
    } cases[] = {
        {4, 2, 14.0f, 12.0f, 12.0f},  // two minions go
        {2, 4, 12.0f, 14.0f, 12.0f},  // gaining raises the ceiling, heals nothing
        {0, 0, 7.0f, 10.0f, 7.0f},
    };
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& bot = m.bot(0);
    holdBotsStill(m.device);
    for (const Case& c : cases) {
        bot.minionCount = c.before;
        m.lab.frame();
        bot.Health = c.health;
        bot.minionCount = c.after;
        m.lab.frame();
        EXPECT_FLOAT_EQ(bot.maxHealth, c.maxAfter) << c.before << " -> " << c.after;
        EXPECT_FLOAT_EQ(bot.Health, c.healthAfter) << c.before << " -> " << c.after;
    }
}

TEST(Growth, MusclesHoldFullyWhileCarryingAndGoLooseWhenIdle) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    auto* ragdoll = sam.ragdoll->getComponent<physics::RagdollController>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_GE(ragdoll->muscleCount(), 15u);
    const float templatePin = ragdoll->pinWeight(3);
    const auto weightsAre = [&](float firm, float loose) {
        bool ok = true;
        for (std::size_t i : {0u, 7u}) ok = ok && ragdoll->pinWeight(i) == firm;
        for (std::size_t i = 8; i <= 14; ++i)
            ok = ok && ragdoll->pinWeight(i) == loose && ragdoll->muscleWeight(i) == loose;
        return ok;
    };
    m.lab.frame();
    EXPECT_TRUE(weightsAre(0.7f, 0.1f));
    sam.holdingPlayer = 12345;  // carries someone
    m.lab.frame();
    EXPECT_TRUE(weightsAre(1.0f, 1.0f));
    sam.holdingPlayer = 0;
    m.lab.frame();
    EXPECT_TRUE(weightsAre(0.7f, 0.1f));
    EXPECT_FLOAT_EQ(ragdoll->pinWeight(3), templatePin);  // 1..6 keep the template's
}

}  // namespace
}  // namespace game_testing
