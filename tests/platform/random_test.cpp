// The real random source.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace pemlyn {
namespace {

TEST(SystemRandom, DrawsAreInTheHalfOpenUnitRangeAndSpreadEvenly) {
    SystemRandom random;
    int buckets[10] = {};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        random.Randomize();
        const double r = random.Rnd();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        ++buckets[static_cast<int>(r * 10)];
    }
    // 10000 expected in each; the bounds are more than ten standard deviations away.
    for (int count : buckets) {
        EXPECT_GT(count, 9000);
        EXPECT_LT(count, 11000);
    }
}

TEST(SystemRandom, ReseedsWithinOneClockTickStillGiveNewDraws) {
    // The clock stands still, as it does for reseeds within one tick.
    SystemRandom random([] { return int64_t{1234567890}; });
    std::set<double> seen;
    for (int i = 0; i < 1000; ++i) {
        random.Randomize();
        seen.insert(random.Rnd());
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(SystemRandom, TwoSourcesOnTheSameClockDiffer) {
    SystemRandom a([] { return int64_t{42}; });
    SystemRandom b([] { return int64_t{42}; });
    a.Randomize();
    b.Randomize();
    EXPECT_NE(a.Rnd(), b.Rnd());
}

}  // namespace
}  // namespace pemlyn
