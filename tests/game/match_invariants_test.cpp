/*
 * Tests the match's rule checker by damaging a healthy match in one way at a time and looking for
 * the matching complaint. Each case names a state, a function that breaks it and a part of the
 * expected message. The loop boots a match, confirms that it has no breaches, applies the damage
 * and asks for the breaches again.
 */
#include <functional>

#include <gtest/gtest.h>

#include "match/match_invariants.hpp"
#include "match_lab.hpp"

namespace {

using game_testing::GameDevice;
using game_testing::MatchLab;

// Looks for a part of a message, so a case need not spell out the whole text, and other breaches
// reported beside it do no harm.
bool mentions(const std::vector<std::string>& breaches, const std::string& text) {
    for (const std::string& b : breaches)
        if (b.find(text) != std::string::npos) return true;
    return false;
}

struct BrokenState {
    const char* name;
    std::function<void(Statics&, PlayerManager&, PlayerManager&)> breakIt;
    const char* expected;
};

// Each rule fires on a state that breaks it; the match it starts from keeps every rule.
TEST(MatchInvariants, EachRuleFiresOnAStateThatBreaksIt) {
    // A carry is recorded on both fighters, so the carrier and carried cases each set one side
    // only: first a holds b without b knowing, then b names a while a holds 0.
    const std::vector<BrokenState> cases = {
        {"registry",
         [](Statics& s, PlayerManager&, PlayerManager&) { s.minionMasters[5] = 987654; },
         "minion 5 names fighter 987654, which is gone"},
        {"carrier",
         [](Statics&, PlayerManager& a, PlayerManager& b) { a.holdingPlayer = b.viewId(); },
         "who is not carried by it"},
        {"carried",
         [](Statics&, PlayerManager& a, PlayerManager& b) {
             b.carriedBy = engine::Ref<PlayerManager>(&a);
         },
         "who holds 0"},
        {"health",
         [](Statics&, PlayerManager& a, PlayerManager&) { a.Health = a.maxHealth + 1.0f; },
         "above its ceiling"},
        {"group", [](Statics&, PlayerManager& a, PlayerManager&) { a.minionCount = 3; },
         "counts 3 minions and holds 0"},
        {"floor",
         [](Statics&, PlayerManager& a, PlayerManager&) {
             a.transform().setPosition({0.0f, -10.0f, 0.0f});
         },
         "under the floor"},
    };
    for (const BrokenState& c : cases) {
        SCOPED_TRACE(c.name);
        // A new match for each case, so that one case's damage cannot show up in the next.
        MatchLab fresh;
        GameDevice& d = fresh.add("Sam");
        fresh.boot(d);
        ASSERT_TRUE(fresh.runUntil([&] { return fresh.allSeeSevenFighters(); }));
        // Without this clean start, a breach found below might not come from the case's own
        // change.
        ASSERT_EQ(MatchInvariants::breaches(d.device), std::vector<std::string>{});
        auto fighters = d.fighters();
        c.breakIt(d.statics(), *fighters[0], *fighters[1]);
        EXPECT_TRUE(mentions(MatchInvariants::breaches(d.device), c.expected))
            << "expected: " << c.expected;
    }
}

}  // namespace
