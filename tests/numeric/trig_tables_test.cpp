// The table-driven functions give the same bits as the full series they
// were sped up from, over the arguments scenes give them and the edges of
// the tables and the reduction.
#include "numeric/trig.h"
#include "trig_full_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

std::uint64_t bitsOf(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

using numeric::full_series::Function;

// The unoptimised sanitizer build checks memory and undefined behaviour,
// not the numbers: it runs a tenth of the arguments.
#ifdef __OPTIMIZE__
constexpr int kSlowdown = 1;
#else
constexpr int kSlowdown = 10;
#endif

// The function f of (a, b) by the tables or by the full series alone.
double evaluate(Function f, bool fullSeries, double a, double b) {
    namespace full = numeric::full_series;
    switch (f) {
    case Function::kSin:
        return fullSeries ? full::sin(a) : numeric::sin(a);
    case Function::kCos:
        return fullSeries ? full::cos(a) : numeric::cos(a);
    case Function::kAsin:
        return fullSeries ? full::asin(a) : numeric::asin(a);
    case Function::kAcos:
        return fullSeries ? full::acos(a) : numeric::acos(a);
    case Function::kAtan2:
        return fullSeries ? full::atan2(a, b) : numeric::atan2(a, b);
    }
    return 0.0;
}

// Counts and reports the arguments where the two disagree (NaNs agree with
// NaNs), and keeps the largest deviation of the tables' unrounded result
// from the full series': equal bits over these arguments alone show little,
// as only an error near 2^-60 would reach a rounding boundary among a
// million of them, but the deviation must stay below the margin the
// rounding relies on for every argument.
class Agreement {
public:
    void check(Function f, double x, double y = 0.0) {
        largestDeviation_ = std::max(largestDeviation_, numeric::full_series::tableDeviation(f, x, y));
        const double a = evaluate(f, false, x, y), b = evaluate(f, true, x, y);
        if (bitsOf(a) == bitsOf(b) || (std::isnan(a) && std::isnan(b))) {
            return;
        }
        if (++mismatches_ <= 10) {
            ADD_FAILURE() << "function " << static_cast<int>(f) << " (" << std::hexfloat << x << ", " << y
                          << "): " << a << " != " << b;
        }
    }
    void expectSound() const {
        EXPECT_EQ(mismatches_, 0);
        EXPECT_LT(largestDeviation_, 0x1p-88) << std::hexfloat << largestDeviation_;
    }

private:
    int mismatches_ = 0;
    double largestDeviation_ = 0.0;
};

void checkCircle(Agreement& agree, double x) {
    agree.check(Function::kSin, x);
    agree.check(Function::kCos, x);
}

// Arguments near a point, a few units in the last place either way.
std::vector<double> around(double p, int units) {
    std::vector<double> out{p};
    double up = p, down = p;
    for (int i = 0; i < units; ++i) {
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
        out.push_back(up);
        out.push_back(down);
    }
    return out;
}

TEST(TrigTables, SineAndCosineAgreeWithTheFullSeries) {
    Agreement agree;
    std::mt19937_64 random(20261225);
    // Angles of a few turns either way, and out to the reduction's edge.
    std::uniform_real_distribution<double> turns(-8 * M_PI, 8 * M_PI);
    std::uniform_real_distribution<double> exponent(-40.0, 30.0);
    for (int i = 0; i < 300000 / kSlowdown; ++i) {
        checkCircle(agree, turns(random));
        const double wide = std::exp2(exponent(random));
        checkCircle(agree, i % 2 ? wide : -wide);
    }
    for (double edge : {0x1p30, -0x1p30, std::nextafter(0x1p30, 0.0), std::nextafter(0x1p30, INFINITY)}) {
        checkCircle(agree, edge);
    }
    // Near multiples of π/4 (the quadrants' edges) and near the table's
    // points, inside the first quadrant and a few turns on.
    const double step = M_PI / 4 / 256;
    std::uniform_int_distribution<int> quarter(-40, 40);
    std::uniform_int_distribution<int> point(0, 256);
    std::uniform_real_distribution<double> jitter(-1e-9, 1e-9);
    for (int i = 0; i < 20000 / kSlowdown; ++i) {
        const double q = quarter(random) * (M_PI / 4);
        for (double x : around(q, 2)) {
            checkCircle(agree, x);
        }
        const double p = point(random) * step + (i % 3 == 0 ? step / 2 : 0.0);
        for (double x : around(p, 2)) {
            checkCircle(agree, x);
            checkCircle(agree, x + q * 2);
        }
        checkCircle(agree, p + jitter(random));
    }
    // Tiny, subnormal and zero arguments.
    for (double x : {0.0, -0.0, std::numeric_limits<double>::denorm_min(), -0x1p-1060, 0x1p-1022, 0x1.8p-900,
                     0x1p-500, 0x1p-30, -0x1p-27}) {
        checkCircle(agree, x);
    }
    agree.expectSound();
}

TEST(TrigTables, ArcFunctionsAgreeWithTheFullSeries) {
    Agreement agree;
    std::mt19937_64 random(12252026);
    // The arc sine and cosine's domain, densely, and near its ends.
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 300000 / kSlowdown; ++i) {
        const double x = unit(random);
        agree.check(Function::kAsin, x);
        agree.check(Function::kAcos, x);
    }
    for (double end : {1.0, -1.0, 0.0}) {
        for (double x : around(end, 200)) {
            agree.check(Function::kAsin, x);
            agree.check(Function::kAcos, x);
        }
    }
    // The arc tangent of every sign and size combination, and of ratios on
    // and around its table's points.
    std::uniform_real_distribution<double> exponent(-60.0, 60.0);
    std::uniform_int_distribution<int> point(0, 1024);
    std::uniform_real_distribution<double> jitter(-1e-7, 1e-7);
    for (int i = 0; i < 200000 / kSlowdown; ++i) {
        const double y = std::exp2(exponent(random)) * (i & 1 ? -1 : 1);
        const double x = std::exp2(exponent(random) / 8) * (i & 2 ? -1 : 1);
        agree.check(Function::kAtan2, y, x);
        agree.check(Function::kAtan2, x, y);
        const double ratio = point(random) / 1024.0 + (i % 5 == 0 ? 0.5 / 1024 : jitter(random));
        const double scale = 1.0 + unit(random);
        agree.check(Function::kAtan2, ratio * scale, scale * (i & 4 ? -1 : 1));
        agree.check(Function::kAtan2, scale * (i & 8 ? -1 : 1), ratio * scale);
    }
    agree.expectSound();
}

} // namespace
