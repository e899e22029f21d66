// Random bags, the random number that avoids one value, and the file test.
#include "Creative/randombag.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/host/temp_folder.h"

namespace {

// Checks that a random bag gives out each of its values once in a random order, that
// randomExcept() avoids one value, and that fileExists() accepts only files it can open. drawAll()
// empties a bag up to the -1 that marks it as empty, so it suits only bags without negative
// values. Fixed seeds make each run repeatable.
std::vector<int32_t> drawAll(RandomBag& bag)
{
    std::vector<int32_t> out;
    for (int32_t v; (v = bag.draw()) != -1;)
        out.push_back(v);
    return out;
}

TEST(RandomBag, HoldsItsRangeAndGivesEachValueOnce)
{
    struct Case {
        int32_t a, b;
        std::vector<int32_t> values;
    };
    // Both ends are included, but a second argument of 0 makes the first a count: 3, 0 gives 0 to
    // 2. A reversed range gives an empty bag.
    const Case cases[] = {
        {3, 5, {3, 4, 5}},
        {3, 0, {0, 1, 2}},
        {0, 0, {}},
        {5, 3, {}},
    };
    for (unsigned seed : {1u, 7u, 12345u}) {
        std::srand(seed);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
            RandomBag bag(c.a, c.b);
            EXPECT_EQ(bag.count(), int32_t(c.values.size()));
            std::vector<int32_t> drawn = drawAll(bag);
            std::sort(drawn.begin(), drawn.end());
            EXPECT_EQ(drawn, c.values);
            EXPECT_EQ(bag.draw(), -1);
        }
    }
}

TEST(RandomBag, DrawsInEveryOrderAndClears)
{
    std::srand(3);
    std::vector<std::vector<int32_t>> orders;
    for (int i = 0; i < 200; ++i) {
        RandomBag bag(1, 3);
        orders.push_back(drawAll(bag));
    }
    std::sort(orders.begin(), orders.end());
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    // Three values have 3! = 6 orders. The list is sorted before because std::unique removes only
    // neighbouring duplicates.
    EXPECT_EQ(orders.size(), 6u);

    RandomBag bag(0, 9);
    bag.draw();
    bag.clear();
    EXPECT_EQ(bag.count(), 0);
    EXPECT_EQ(bag.draw(), -1);
}

TEST(RandomExcept, NeverGivesTheExcludedValue)
{
    std::srand(11);
    // With one possible value there is no other choice, so the excluded one is returned.
    EXPECT_EQ(randomExcept(1, 0), 0);
    int counts[4] = {};
    for (int i = 0; i < 4000; ++i) {
        const int32_t r = randomExcept(4, 1);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 4);
        ASSERT_NE(r, 1);
        ++counts[r];
    }
    // The value after the excluded one takes its share as well.
    EXPECT_GT(counts[2], counts[0] + counts[0] / 2);
    EXPECT_GT(counts[2], counts[3] + counts[3] / 2);
    // Outside the range nothing is excluded.
    bool seen[3] = {};
    for (int i = 0; i < 300; ++i)
        seen[randomExcept(3, -1)] = true;
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(FileExists, OnlyFilesThatOpenForReading)
{
    hosttest::TempFolder folder;
    const std::string file = folder / "a.txt";
    hosttest::writeText(file, "x");
    EXPECT_TRUE(fileExists(file.c_str()));
    EXPECT_FALSE(fileExists((folder / "missing.txt").c_str()));
    EXPECT_FALSE(fileExists(nullptr));
    ::chmod(file.c_str(), 0);
    // Root reads any file: the test only holds where permissions count.
    if (::geteuid() != 0) {
        EXPECT_FALSE(fileExists(file.c_str()));
    }
}

} // namespace
