/*
 * Checks the singleton that is kept per device and the random helpers for lists. The singleton
 * tests put components on a device, tick it so that removals take effect, and then look the
 * instance up with ins(). The list tests pass in a random source with a fixed seed, so a run draws
 * the same numbers every time.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena/shuffle_list_extensions.hpp"
#include "arena/singleton.hpp"
#include "engine/device.hpp"

namespace {

// Names itself as the template argument, so Wrapper::ins() looks for this type.
class Wrapper : public Singleton<Wrapper> {};

engine::DeviceSettings seeded(std::uint64_t seed) {
    engine::DeviceSettings s;
    s.seed = seed;
    return s;
}

TEST(SingletonTest, TwoInstancesKeepTheFirstOnly) {
    engine::Device device(seeded(1));
    auto& first = device.createObject("First").addComponent<Wrapper>();
    device.createObject("Second").addComponent<Wrapper>();
    // The second object is looked for only after a tick, which gives its removal time to happen.
    device.tick(0.016f);
    EXPECT_EQ(Wrapper::ins(device), &first);
    EXPECT_NE(device.find("First"), nullptr);
    EXPECT_EQ(device.find("Second"), nullptr);
}

TEST(SingletonTest, LookupFindsAnExistingObjectOrNothingAndEachDeviceHasItsOwn) {
    engine::Device empty(seeded(1));
    EXPECT_EQ(Wrapper::ins(empty), nullptr);

    engine::Device other(seeded(2));
    auto& only = other.createObject("Only").addComponent<Wrapper>();
    EXPECT_EQ(Wrapper::ins(other), &only);
    // Creating one on the other device must not make it visible here.
    EXPECT_EQ(Wrapper::ins(empty), nullptr);

    other.destroy(only.gameObject());
    other.tick(0.016f);
    EXPECT_EQ(Wrapper::ins(other), nullptr);
}

TEST(ShuffleListTest, EmptyListsAreRefusedWithTheirMessages) {
    engine::Random random(7);
    std::vector<int> empty;
    try {
        ShuffleListExtensions::RandomItem(empty, random);
        // Reached only if nothing was thrown.
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Cannot select a random item from an empty list");
    }
    try {
        ShuffleListExtensions::RemoveRandom(empty, random);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Cannot remove a random item from an empty list");
    }
    EXPECT_TRUE(ShuffleListExtensions::Shuffle(empty, random).empty());
}

TEST(ShuffleListTest, RemoveRandomOfOneLeavesTheListEmpty) {
    engine::Random random(7);
    std::vector<std::string> one{"only"};
    EXPECT_EQ(ShuffleListExtensions::RemoveRandom(one, random), "only");
    EXPECT_TRUE(one.empty());
}

TEST(ShuffleListTest, ATwoElementShuffleSwapsAboutHalfTheTime) {
    engine::Random random(11);
    int swapped = 0;
    constexpr int kRuns = 4000;
    for (int i = 0; i < kRuns; ++i) {
        std::vector<int> pair{1, 2};
        // With two elements, a 2 in front means they were swapped.
        swapped += ShuffleListExtensions::Shuffle(pair, random).front() == 2 ? 1 : 0;
    }
    // The share over 4000 fair draws has a standard deviation of about 0.008, so 0.04 leaves room
    // for five of them.
    EXPECT_NEAR(swapped / static_cast<double>(kRuns), 0.5, 0.04);
}

TEST(ShuffleListTest, ShuffleKeepsEveryElement) {
    engine::Random random(3);
    std::vector<int> list{1, 2, 3, 4, 5, 6, 7};
    auto copy = ShuffleListExtensions::Shuffle(list, random);
    // Sorting takes the order out of the comparison, so a lost or doubled element is what would
    // show.
    std::sort(copy.begin(), copy.end());
    EXPECT_EQ(copy, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
