/*
 * Pins down the numeric helpers with table-driven checks: relative fuzzy comparisons and the
 * orderings built on them, zero tests with separate float and double cut-offs, divisions that
 * saturate instead of trapping, power-of-two rounding with its wrap at the top, and in-place
 * clamps and swaps. Where a result must not depend on argument order, each case is run both ways,
 * and the failing pair is streamed into the message.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "VTONumeric.h"

// The cases straddle the tolerance. At both 1 and 1000, an offset of 5e-6 of the value is equal
// and 2e-5 is not, so the tolerance scales with magnitude. Against exact zero, the float zero
// threshold (between 1e-31 and 1e-29) decides instead.
TEST(VTNumeric, FuzzyEqualIsRelative) {
    struct Case {
        float a, b;
        bool equal;
    } cases[] = {
        {1.0f, 1.0f + 5e-6f, true},
        {1.0f, 1.0f + 2e-5f, false},
        {1000.0f, 1000.0f * (1.0f + 5e-6f), true},
        {1000.0f, 1000.0f * (1.0f + 2e-5f), false},
        {0.0f, 1e-31f, true},
        {0.0f, 1e-29f, false},
        {1e-31f, 0.0f, true},
        {1e-35f, -1e-35f, false},  // opposite signs never are
        {1e-40f, 2e-40f, false},   // tiny values compare by their quotient
        {-3.0f, -3.0f, true},
        {0.0f, -0.0f, true},
        {FLT_MAX, FLT_MAX, true},
    };
    // Both orders are checked because neither argument may act as the reference.
    for (const Case& c : cases) {
        EXPECT_EQ(VTFuzzyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(VTFuzzyEqual(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

// 1.000001 lies inside the tolerance around 1, so both non-strict orderings accept it and both
// strict ones reject it. 1.1 lies outside and orders normally.
TEST(VTNumeric, FuzzyOrderings) {
    EXPECT_TRUE(VTFuzzyLessOrEqual(1.0f, 1.000001f));
    EXPECT_TRUE(VTFuzzyGreaterOrEqual(1.0f, 1.000001f));
    EXPECT_FALSE(VTFuzzyLess(1.0f, 1.000001f));
    EXPECT_FALSE(VTFuzzyGreater(1.000001f, 1.0f));
    EXPECT_TRUE(VTFuzzyLess(1.0f, 1.1f));
    EXPECT_TRUE(VTFuzzyGreater(1.1f, 1.0f));
    EXPECT_FALSE(VTFuzzyLessOrEqual(1.1f, 1.0f));
    EXPECT_FALSE(VTFuzzyGreaterOrEqual(1.0f, 1.1f));
}

// The float and double overloads of VTIsZero use different cut-offs. The float one accepts 1e-31
// but not 1e-29, and the double one accepts 1e-61 but not 1e-59.
TEST(VTNumeric, ZeroTestsAndDivisions) {
    EXPECT_TRUE(VTIsZero(1e-31f));
    EXPECT_FALSE(VTIsZero(-1e-29f));
    EXPECT_TRUE(VTIsZero(-1e-61));
    EXPECT_FALSE(VTIsZero(1e-59));

    // Division by zero of either sign yields positive DBL_MAX whatever the numerator's sign, so
    // -1/0 also gives DBL_MAX.
    EXPECT_EQ(VTSafeDiv(-1.0, 0.0), DBL_MAX);
    EXPECT_EQ(VTSafeDiv(1.0, -0.0), DBL_MAX);
    EXPECT_EQ(VTSafeDiv(3.0, 2.0), 1.5);

    struct Case {
        float a, b;
        int q;
    } cases[] = {
        {-7.0f, 2.0f, -3}, {7.0f, 2.0f, 3}, {5.0f, 0.0f, INT_MAX}, {5.0f, 1e-31f, INT_MAX},
        {1e20f, 1.0f, INT_MAX}, {-1e20f, 1.0f, INT_MIN}, {NAN, 1.0f, 0},  // saturate, never undefined
    };
    // The quotient truncates toward zero, so -7/2 gives -3. A divisor at or below the zero
    // threshold gives INT_MAX, quotients beyond int range clamp to INT_MAX or INT_MIN, and NaN
    // gives 0.
    for (const Case& c : cases) EXPECT_EQ(VTSafeDivInt(c.a, c.b), c.q) << c.a << "/" << c.b;

    // Zero counts as positive.
    EXPECT_EQ(VTSign(-0.5f), -1);
    EXPECT_EQ(VTSign(0.0f), 1);
    EXPECT_EQ(VTSign(2.0f), 1);
}

TEST(VTNumeric, PowersOfTwo) {
    struct Case {
        unsigned int x, next;
    } cases[] = {{1, 1}, {2, 2}, {3, 4}, {1000, 1024}, {1024, 1024}, {1025, 2048},
                 {(1u << 28) + 1, 1u << 29}, {(1u << 31) - 1, 1u << 31}, {1u << 31, 1u << 31},
                 {0, 1}, {(1u << 31) + 1, 1}};  // the count 32 wraps to 0
    // Exact powers come back unchanged and 0 rounds up to 1.
    for (const Case& c : cases) EXPECT_EQ(VTNextPowerOfTwo(c.x), c.next) << c.x;

    EXPECT_EQ(VTPowerOfTwo(0), 1u);
    EXPECT_EQ(VTPowerOfTwo(31), 1u << 31);
    EXPECT_EQ(VTPowerOfTwo(32), 1u);  // counts are taken modulo 32
    // 35 mod 32 is 3, and 2^3 is 8.
    EXPECT_EQ(VTPowerOfTwo(35), 8u);

    EXPECT_FALSE(VTIsPowerOfTwo(0));
    EXPECT_TRUE(VTIsPowerOfTwo(1));
    EXPECT_FALSE(VTIsPowerOfTwo(6));
    EXPECT_TRUE(VTIsPowerOfTwo(1u << 31));
    // Every bit is set here, so this is not a power of two.
    EXPECT_FALSE(VTIsPowerOfTwo(0xFFFFFFFFu));
}

// VTClamp changes the value in place and returns true only when it actually moved it. A second
// call on an already clamped value returns false.
TEST(VTNumeric, ClampsRangesAndSwaps) {
    int v = 5;
    EXPECT_TRUE(VTClamp(v, 7, 3));  // lo first
    EXPECT_EQ(v, 7);
    v = 9;
    EXPECT_TRUE(VTClamp(v, 0, 4));
    EXPECT_EQ(v, 4);
    EXPECT_FALSE(VTClamp(v, 0, 4));
    float f = -1.5f;
    EXPECT_TRUE(VTClamp(f, 0.0f, 1.0f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(VTClamp(f, 0.0f, 1.0f));

    // The range test is inclusive at both ends.
    EXPECT_TRUE(VTIsInRange(3, 3, 3));
    EXPECT_FALSE(VTIsInRange(4, 0, 3));

    int a = 1, b = 2;
    VTSwapInt(a, b);
    // 21 means a now holds 2 and b holds 1.
    EXPECT_EQ(a * 10 + b, 21);
    float x = 1.0f, y = 2.0f;
    VTSwapFloat(x, y);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 1.0f);
}
