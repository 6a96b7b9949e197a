// The trigonometric functions give the correctly rounded result, so the same
// bits on every platform: arguments where one C library or another misses it
// (by one unit in the last place, or by dozens near multiples of π), near
// the ends of their ranges, and the zeros, signs and NaNs of the C library.
#include "numeric/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Case {
    const char* function;
    double x; // atan2: y
    double y; // atan2: x
    double expected;
};

double evaluate(const Case& c) {
    const std::string f = c.function;
    if (f == "sin")
        return numeric::sin(c.x);
    if (f == "cos")
        return numeric::cos(c.x);
    if (f == "asin")
        return numeric::asin(c.x);
    if (f == "acos")
        return numeric::acos(c.x);
    return numeric::atan2(c.x, c.y);
}

// Expected values rounded from 300-bit evaluations.
const Case kCases[] = {
    // Where a correctly rounding C library is off by one.
    {"sin", -0x1.7105ee30e76c8p-2, 0.0, -0x1.69165f6708dfbp-2},
    {"sin", -0x1.182481aba2befp+5, 0.0, 0x1.c6e244399bf89p-2},
    {"sin", -0x1.cc32e61ecbe1bp+4, 0.0, 0x1.e0325a363dc4dp-2},
    {"sin", -0x1.bff85fee28998p+1, 0.0, 0x1.66fa970db2cd5p-2},
    {"cos", -0x1.7105ee30e76c8p-2, 0.0, 0x1.df1c9520008cep-1},
    {"cos", -0x1.12739beabf8c5p+2, 0.0, -0x1.a55c50f1a994bp-2},
    {"cos", -0x1.cc32e61ecbe1bp+4, 0.0, -0x1.c43694c2e44cap-1},
    {"cos", -0x1.9b002c5413634p-2, 0.0, 0x1.d74f604f0f05fp-1},
    {"atan2", -0x1.573232a1474d0p-1, -0x1.4fd2610e69a26p-21, -0x1.921fc4ec3ff3bp+0},
    {"atan2", -0x1.125e5e463530ap-1, 0x1.b3867daed26f8p-1, -0x1.1fd447d6c7b83p-1},
    {"atan2", 0x1.0d131240c8598p-2, 0x1.b3f6c196a1200p-6, 0x1.7849c5a480effp+0},
    {"atan2", 0x1.9f899c63e0138p-2, 0x1.ce7c7182ec52ap-21, 0x1.921f91a6b4de3p+0},
    {"asin", 0x1.ffffe21c60ccfp-1, 0.0, 0x1.91c83c094a996p+0},
    {"asin", 0x1.eb5325cef4a40p-3, 0.0, 0x1.f02a07f672b9dp-3},
    {"asin", 0x1.ffffe02b7e7c4p-1, 0.0, 0x1.91c57061b0499p+0},
    {"asin", 0x1.75d7e9ebc2df0p-1, 0.0, 0x1.a31a57c73c4edp-1},
    {"acos", -0x1.ffffe21c60ccfp-1, 0.0, 0x1.91f3f8a6c6b57p+1},
    {"acos", -0x1.ffffe02b7e7c4p-1, 0.0, 0x1.91f292d2f98d8p+1},
    {"acos", -0x1.fffff76d81481p-1, 0.0, 0x1.9208490cf080dp+1},
    {"acos", -0x1.ffffeb0e9ae5dp-1, 0.0, 0x1.91fb18e87cbffp+1},
    // Near multiples of π/2, where the reduction cancels most bits.
    {"sin", 0x1.921fb54442d19p+2, 0.0, 0x1.72cece675d1fdp-51},
    {"sin", 0x1.921fb54442d18p+1, 0.0, 0x1.1a62633145c07p-53},
    {"sin", 0x1.921fb54442d18p+2, 0.0, -0x1.1a62633145c07p-52},
    {"cos", 0x1.921fb54442d18p+0, 0.0, 0x1.1a62633145c07p-54},
    {"cos", 0x1.2d97c7f3321d2p+2, 0.0, -0x1.a79394c9e8a0ap-53},
    {"cos", 0x1.5fdbbe9bba775p+4, 0.0, -0x1.0000000000000p+0},
    // Tiny and plain arguments.
    {"sin", 0x1.56e1fc2f8f359p-997, 0.0, 0x1.56e1fc2f8f359p-997},
    {"sin", 0x1.0000000000000p-1, 0.0, 0x1.eaee8744b05f0p-2},
    {"cos", 0x1.5798ee2308c3ap-27, 0.0, 0x1.0000000000000p+0},
    {"asin", 0x1.79ca10c924223p-67, 0.0, 0x1.79ca10c924223p-67},
    {"asin", -0x1.0000000000000p-1, 0.0, -0x1.0c152382d7366p-1},
    {"acos", 0x1.0000000000000p-1, 0.0, 0x1.0c152382d7366p+0},
    {"acos", 0x1.1a62633145c07p-54, 0.0, 0x1.921fb54442d18p+0},
    {"atan2", 0x1.56e1fc2f8f359p-997, 0x1.0000000000000p+0, 0x1.56e1fc2f8f359p-997},
    {"atan2", 0x1.0000000000000p+0, -0x1.56e1fc2f8f359p-997, 0x1.921fb54442d18p+0},
    {"atan2", -0x1.0000000000000p+0, -0x1.0000000000000p+0, -0x1.2d97c7f3321d2p+1},
    {"atan2", 0x1.8000000000000p+1, 0x1.0000000000000p+2, 0x1.4978fa3269ee1p-1},
    // The ends of the arc functions' ranges.
    {"asin", 0x1.fffffffffffffp-1, 0.0, 0x1.921fb50442d18p+0},
    {"asin", 1.0, 0.0, 0x1.921fb54442d18p+0},
    {"asin", -1.0, 0.0, -0x1.921fb54442d18p+0},
    {"acos", 0x1.fffffffffffffp-1, 0.0, 0x1.0000000000000p-26},
    {"acos", -0x1.fffffffffffffp-1, 0.0, 0x1.921fb52442d18p+1},
    {"acos", 1.0, 0.0, 0.0},
    {"acos", -1.0, 0.0, 0x1.921fb54442d18p+1},
};

TEST(Trig, GivesTheCorrectlyRoundedResult) {
    for (const Case& c : kCases) {
        EXPECT_EQ(evaluate(c), c.expected) << c.function << "(" << std::hexfloat << c.x << ", " << c.y << ")";
    }
}

TEST(Trig, ZerosSignsAndNaNsAreTheCLibrarys) {
    for (double zero : {0.0, -0.0}) {
        EXPECT_EQ(std::signbit(numeric::sin(zero)), std::signbit(zero));
        EXPECT_EQ(std::signbit(numeric::asin(zero)), std::signbit(zero));
        EXPECT_EQ(numeric::cos(zero), 1.0);
        for (double x : {1.0, 0.0, -0.0, -1.0}) {
            const double a = numeric::atan2(zero, x);
            EXPECT_EQ(a, std::atan2(zero, x)) << zero << " " << x;
            EXPECT_EQ(std::signbit(a), std::signbit(zero)) << zero << " " << x;
        }
    }
    EXPECT_EQ(numeric::atan2(2.0, 0.0), 0x1.921fb54442d18p+0);
    EXPECT_EQ(numeric::atan2(-2.0, -0.0), -0x1.921fb54442d18p+0);
    EXPECT_EQ(numeric::atan2(1.0, -INFINITY), std::atan2(1.0, -INFINITY));
    for (double bad : {1.5, -1.0000000000000002, std::nan("")}) {
        EXPECT_TRUE(std::isnan(numeric::asin(bad))) << bad;
        EXPECT_TRUE(std::isnan(numeric::acos(bad))) << bad;
    }
    EXPECT_TRUE(std::isnan(numeric::sin(INFINITY)));
    EXPECT_TRUE(std::isnan(numeric::cos(std::nan(""))));
    EXPECT_TRUE(std::isnan(numeric::atan2(std::nan(""), 1.0)));
}

// Across the angles scenes use (some turns either way), sine and cosine
// stay on the unit circle and the arc tangent finds the angle again (up to
// the rounding of the turns taken off).
TEST(Trig, SineAndCosineStayOnTheUnitCircle) {
    for (int i = -2000; i <= 2000; ++i) {
        const double x = i * 0.0123;
        const double s = numeric::sin(x), c = numeric::cos(x);
        EXPECT_NEAR(s * s + c * c, 1.0, 4e-16) << x;
        EXPECT_NEAR(numeric::atan2(s, c), std::remainder(x, 2 * M_PI), 4e-15) << x;
    }
}

} // namespace
