// How shown values are read: non-finite ones as 0, choices rounded half away from zero.
#include "OROShownValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

// Finite values pass through unchanged, sign and fraction included. An infinity becomes 0 and not
// the largest float.
TEST(OROShownValue, NonFiniteValuesReadZero) {
    EXPECT_EQ(displayValue(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(displayValue(std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(displayValue(-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(displayValue(-0.25f), -0.25f);
    EXPECT_EQ(displayValue(7.5f), 7.5f);
}

// Halves move away from zero on both sides: 2.5 gives 3 and -1.5 gives -2, while -0.49 gives 0.
// Finite values beyond the int range stop at its ends, so 1e30 gives INT_MAX, but infinity gives
// 0.
TEST(OROShownValue, ChoicesRoundHalfAwayFromZeroAndSaturate) {
    struct Case {
        float value;
        int choice;
    };
    const Case cases[] = {
        {-1.0f, -1}, // the aux slots' "none" stays "none"
        {-0.5f, -1},
        {-0.49f, 0},
        {0.0f, 0},
        {0.49f, 0},
        {0.5f, 1},
        {2.5f, 3},
        {2.49f, 2},
        {-1.5f, -2},
        {3.0f, 3},
        {1e30f, INT_MAX},
        {-1e30f, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(choiceIndex(c.value), c.choice);
    }
}

} // namespace
