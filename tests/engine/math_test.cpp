// Rounding and the random source the game's numbers rely on.
#include "engine/math.h"

#include <gtest/gtest.h>

#include "engine/device.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Checks rounding of halves, the bounds of Random's integer and float ranges, and that a seed
// fixes the sequence drawn. The last test goes through random(), which answers for the device
// whose Scope is current, so seeding or drawing under one Scope must leave the other device's
// sequence alone.
TEST(Math, RoundsHalvesToEven) {
    const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {2.4f, 2}, {-0.6f, -1}};
    for (auto [in, out] : cases) EXPECT_EQ(roundToIntHalfEven(in), out) << in;
}

TEST(Math, IntegerRangeExcludesTheUpperBound) {
    Random r(7);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(18, 30);
        ASSERT_GE(v, 18);
        ASSERT_LT(v, 30);
        sawLow |= v == 18;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(0, 1), 0);
    // Equal or reversed bounds leave nothing to draw from, and the first argument comes back:
    // range(5, 3) is 5.
    EXPECT_EQ(r.range(5, 3), 5);
}

TEST(Math, FloatRangeIncludesBothEnds) {
    Random r(1);
    for (int i = 0; i < 2000; ++i) {
        const float v = r.range(-1.0f, 1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(Math, SeededSourcesRepeatAndDevicesDrawApart) {
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000000), b.range(0, 1000000));

    testing_support::TempDir d1, d2;
    Device one({.dataDir = d1.path()}), two({.dataDir = d2.path()});
    {
        Device::Scope in(one);
        random().seed(3);
    }
    {
        Device::Scope in(two);
        random().seed(3);
        (void)random().range(0, 10);  // drawing on one device does not move the other
    }
    // A separate source with the same seed shows what device one's first draw must be.
    Random reference(3);
    Device::Scope in(one);
    EXPECT_EQ(random().range(0, 1000000), reference.range(0, 1000000));
}

}  // namespace
}  // namespace engine
