#include "numeric/trig.h"
#include "trig_full_series.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace numeric {
namespace {

// An unevaluated sum hi + lo with |lo| at most half a unit of hi's last place.
struct DD {
    double hi = 0.0;
    double lo = 0.0;
};

DD twoSum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

DD quickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's exact product, without relying on a fused multiply-add that not
// every build has.
DD twoProduct(double a, double b) {
    constexpr double kSplitter = 134217729.0; // 2^27 + 1
    const double p = a * b;
    const double ta = kSplitter * a, tb = kSplitter * b;
    const double ah = ta - (ta - a), al = a - ah;
    const double bh = tb - (tb - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD operator+(DD a, DD b) {
    DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = quickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return quickTwoSum(s.hi, s.lo);
}

DD operator-(DD a) {
    return {-a.hi, -a.lo};
}

DD operator-(DD a, DD b) {
    return a + -b;
}

DD operator*(DD a, DD b) {
    DD p = twoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quickTwoSum(p.hi, p.lo);
}

DD operator/(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = a - b * DD{q1};
    const double q2 = r.hi / b.hi;
    r = r - b * DD{q2};
    const double q3 = r.hi / b.hi;
    return quickTwoSum(q1, q2) + DD{q3};
}

DD squareRoot(DD a) {
    if (a.hi <= 0.0) {
        return {};
    }
    const double x = std::sqrt(a.hi);
    const DD residual = a - twoProduct(x, x);
    return DD{x} + DD{residual.hi / (2.0 * x)};
}

double rounded(DD a) {
    return a.hi + a.lo;
}

// π/2 in three parts for the reduction, π and π/2 as double-doubles.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr DD kHalfPi{kHalfPi1, kHalfPi2};
constexpr DD kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};

// atan(i / 8) for i = 0..8.
constexpr std::array<DD, 9> kArcTangentOfEighths{{
    {0.0, 0.0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
}};

// The full series: Taylor terms up to r^29 for |r| <= π/4, and the arc
// tangent's up to u^29 for |u| <= 1/16, both far below 2^-106 of the result
// after that. They are the reference the table-driven path below must agree
// with, and they fill its tables.
constexpr int kLastPower = 29;

struct Coefficients {
    std::array<DD, kLastPower + 1> inverseFactorial{}; // 1 / n!
    std::array<DD, kLastPower + 1> inverseOdd{};       // 1 / n for odd n
};

const Coefficients& coefficients() {
    static const Coefficients c = [] {
        Coefficients made;
        made.inverseFactorial[0] = {1.0};
        for (int n = 1; n <= kLastPower; ++n) {
            made.inverseFactorial[n] = made.inverseFactorial[n - 1] / DD{static_cast<double>(n)};
            if (n % 2 == 1) {
                made.inverseOdd[n] = DD{1.0} / DD{static_cast<double>(n)};
            }
        }
        return made;
    }();
    return c;
}

// sin r and cos r by their alternating series in r², up to r^lastPower:
// a0 - z·(a1 - z·(a2 - ...)).
DD sineSeries(DD r, int lastPower) {
    const Coefficients& c = coefficients();
    const DD r2 = r * r;
    DD sum = c.inverseFactorial[lastPower];
    for (int n = lastPower - 2; n >= 1; n -= 2) {
        sum = c.inverseFactorial[n] - r2 * sum;
    }
    return r * sum;
}

DD cosineSeries(DD r, int lastPower) {
    const Coefficients& c = coefficients();
    const DD r2 = r * r;
    DD sum = c.inverseFactorial[lastPower];
    for (int n = lastPower - 2; n >= 0; n -= 2) {
        sum = c.inverseFactorial[n] - r2 * sum;
    }
    return sum;
}

// atan u by its alternating series, up to u^lastPower.
DD arcTangentSeries(DD u, int lastPower) {
    const Coefficients& k = coefficients();
    const DD u2 = u * u;
    DD sum = k.inverseOdd[lastPower];
    for (int n = lastPower - 2; n >= 1; n -= 2) {
        sum = k.inverseOdd[n] - u2 * sum;
    }
    return u * sum;
}

// x = k·π/2 + r with |r| <= π/4 (a little more at the edges), r in
// double-double; k modulo 4 says which of ±sin r, ±cos r x's sine is.
struct Reduced {
    int quadrant = 0;
    DD r;
};

Reduced reduce(double x) {
    const double k = std::nearbyint(x / kHalfPi1);
    Reduced out;
    out.quadrant = static_cast<int>(std::fmod(k, 4.0));
    if (out.quadrant < 0) {
        out.quadrant += 4;
    }
    out.r = DD{x} - twoProduct(k, kHalfPi1) - twoProduct(k, kHalfPi2) - twoProduct(k, kHalfPi3);
    return out;
}

constexpr double kReductionLimit = 0x1p30;

// The table-driven path need only be within 2^-88 of the exact value: the
// result is rounded from it only where everything that near rounds to the
// same double (see roundedAsFullSeries below), so it is the full series'.
//
// r = a + b with a the nearest of kCircleSteps + 1 points over [0, π/4] and
// |b| <= π/(8·kCircleSteps) < 2^-9.34, z = b² < 2^-18.68, so
//     sin r = sin a·cos b + cos a·sin b,  cos r = cos a·cos b - sin a·sin b
// with sin a, cos a from the full series once, and
//     sin b = b·(1 - z·(1/6 - t)),  t = z·(1/120 - z·(1/5040 - z/9!))
//     cos b = 1 - z·(1/2 - t'),     t' = z·(1/24 - z·(1/720 - z/8!))
// The first terms left out, b^11/11! and b^10/10!, are below 2^-115 of the
// result. t < 2^-25.5 and t' < 2^-23.2 are summed in double, whose errors
// (under 2^-76 and 2^-74, from the rounding of t, t', z and the
// coefficients) are scaled down by z again: below 2^-92. Likewise t = c +
// (t - c) with c the nearest multiple of 1/kArcSteps: atan t = atan c +
// atan u, u = (t - c)/(1 + t·c), |u| <= 2^-11, u2 = u², and
//     atan u = u·(1 - u2·(1/3 - s)),  s = u2·(1/5 - u2·(1/7 - u2/9))
// leaves out u^11/11 < 2^-113 of u, s < 2^-24.3 in double (error under
// 2^-75, times u2 < 2^-22). The dozen double-double operations add some
// 2^-100, and no sum cancels more than a factor 3 (b and u are at most half
// of a and c; a cosine is at least 0.7): the table path is within 2^-90 of
// the exact value.
constexpr int kCircleSteps = 256;
constexpr double kCircleStep = 0x1.921fb54442d18p-1 / kCircleSteps; // π/4 / 256, exact
constexpr int kArcSteps = 1024;

struct CircleTable {
    std::array<double, kCircleSteps + 1> point{};
    std::array<DD, kCircleSteps + 1> sine{};
    std::array<DD, kCircleSteps + 1> cosine{};
};

const CircleTable& circleTable() {
    static const CircleTable table = [] {
        CircleTable made;
        for (int j = 0; j <= kCircleSteps; ++j) {
            made.point[j] = j * kCircleStep;
            made.sine[j] = sineSeries(DD{made.point[j]}, kLastPower);
            made.cosine[j] = cosineSeries(DD{made.point[j]}, kLastPower - 1);
        }
        return made;
    }();
    return table;
}

const std::array<DD, kArcSteps + 1>& arcTable();

constexpr DD kSixth{0x1.5555555555555p-3, 0x1.5555555555555p-57};
constexpr DD kThird{0x1.5555555555555p-2, 0x1.5555555555555p-56};

// |r| split at its nearest table point a: sin a, cos a, sin b, cos b.
struct Split {
    const DD& sineA;
    const DD& cosineA;
    DD sineB;
    DD cosineB;
};

Split split(DD s) {
    const CircleTable& table = circleTable();
    const int j = std::min(kCircleSteps, static_cast<int>(std::nearbyint(s.hi * (1.0 / kCircleStep))));
    const DD b = s - DD{table.point[j]};
    const DD z = b * b;
    const double t = z.hi * (1.0 / 120 - z.hi * (1.0 / 5040 - z.hi * (1.0 / 362880)));
    const double tc = z.hi * (1.0 / 24 - z.hi * (1.0 / 720 - z.hi * (1.0 / 40320)));
    const DD sineB = b * (DD{1.0} - z * (kSixth - DD{t}));
    const DD cosineB = DD{1.0} - z * twoSum(0.5, -tc);
    return {table.sine[j], table.cosine[j], sineB, cosineB};
}

enum class Method { kTable, kFullSeries };

DD sine(DD r, Method m) {
    if (m == Method::kFullSeries) {
        return sineSeries(r, kLastPower);
    }
    const bool negative = r.hi < 0.0;
    const Split p = split(negative ? -r : r);
    const DD s = p.sineA * p.cosineB + p.cosineA * p.sineB;
    return negative ? -s : s;
}

DD cosine(DD r, Method m) {
    if (m == Method::kFullSeries) {
        return cosineSeries(r, kLastPower - 1);
    }
    const Split p = split(r.hi < 0.0 ? -r : r);
    return p.cosineA * p.cosineB - p.sineA * p.sineB;
}

// atan(y / x) for 0 <= y <= x, x > 0.
DD arcTangentOfRatio(DD y, DD x, Method m) {
    const DD t = y / x;
    if (m == Method::kFullSeries) {
        const int i = static_cast<int>(std::nearbyint(t.hi * 8.0));
        const DD c{static_cast<double>(i) / 8.0};
        // atan t = atan c + atan((t - c) / (1 + t·c)), with |u| <= 1/16.
        const DD u = (t - c) / (DD{1.0} + t * c);
        return kArcTangentOfEighths[i] + arcTangentSeries(u, kLastPower);
    }
    const int j = std::min(kArcSteps, static_cast<int>(std::nearbyint(t.hi * kArcSteps)));
    const DD c{static_cast<double>(j) / kArcSteps};
    const DD u = (t - c) / (DD{1.0} + t * c);
    const DD u2 = u * u;
    const double tail = u2.hi * (1.0 / 5 - u2.hi * (1.0 / 7 - u2.hi * (1.0 / 9)));
    return arcTable()[j] + u * (DD{1.0} - u2 * (kThird - DD{tail}));
}

const std::array<DD, kArcSteps + 1>& arcTable() {
    static const std::array<DD, kArcSteps + 1> table = [] {
        std::array<DD, kArcSteps + 1> made{};
        for (int j = 0; j <= kArcSteps; ++j) {
            made[j] = arcTangentOfRatio(DD{static_cast<double>(j) / kArcSteps}, DD{1.0}, Method::kFullSeries);
        }
        return made;
    }();
    return table;
}

// The angle of (x, y) for y >= 0, x of either sign, not both zero.
DD angleOf(DD y, DD x, Method m) {
    const DD ax = x.hi < 0.0 ? -x : x;
    DD a = y.hi <= ax.hi ? arcTangentOfRatio(y, ax, m) : kHalfPi - arcTangentOfRatio(ax, y, m);
    if (x.hi < 0.0) {
        a = kPi - a;
    }
    return a;
}

// sqrt(1 - x²) for |x| <= 1, from the exact square.
DD complement(double x) {
    return squareRoot(DD{1.0} - twoProduct(x, x));
}

// The table path is within 2^-90 of the exact value and the full series
// within 2^-98, so they are within 2^-89 of each other. Where everything
// within 2^-86 of the table's result rounds to the same double, that double
// is also the full series' (rounding is monotone); elsewhere, about once in
// 2^33, and for results too small for that margin, the full series answers.
// So the tables never change a result.
template <typename FullSeries> double roundedAsFullSeries(DD fast, FullSeries full) {
    const double margin = std::fabs(fast.hi) * 0x1p-86;
    if (margin >= 0x1p-1000 && fast.hi + (fast.lo - margin) == fast.hi + (fast.lo + margin)) {
        return rounded(fast);
    }
    return rounded(full());
}

// sin x for quadrant 0 of x's reduction, cos x for quadrant 1: a quarter
// turn further on, the sine is the cosine.
DD onCircle(const Reduced& v, int quarterTurns, Method m) {
    switch ((v.quadrant + quarterTurns) % 4) {
    case 0:
        return sine(v.r, m);
    case 1:
        return cosine(v.r, m);
    case 2:
        return -sine(v.r, m);
    default:
        return -cosine(v.r, m);
    }
}

double onCircle(double x, int quarterTurns, Method m) {
    if (!(std::fabs(x) <= kReductionLimit)) {
        return quarterTurns == 0 ? std::sin(x) : std::cos(x);
    }
    const Reduced v = reduce(x);
    if (m == Method::kFullSeries) {
        return rounded(onCircle(v, quarterTurns, m));
    }
    return roundedAsFullSeries(onCircle(v, quarterTurns, m),
                               [&] { return onCircle(v, quarterTurns, Method::kFullSeries); });
}

double angle(DD y, DD x, Method m) {
    if (m == Method::kFullSeries) {
        return rounded(angleOf(y, x, m));
    }
    return roundedAsFullSeries(angleOf(y, x, m), [&] { return angleOf(y, x, Method::kFullSeries); });
}

double sinBy(double x, Method m) {
    if (x == 0.0) {
        return x; // the zero's sign, which the reduction would lose
    }
    return onCircle(x, 0, m);
}

double cosBy(double x, Method m) {
    return onCircle(x, 1, m);
}

double atan2By(double y, double x, Method m) {
    if (std::isnan(x) || std::isnan(y)) {
        return x + y;
    }
    if (std::isinf(x) || std::isinf(y)) {
        return std::atan2(y, x); // exact multiples of π/4, the same everywhere
    }
    if (y == 0.0) {
        return std::signbit(x) ? std::copysign(rounded(kPi), y) : y;
    }
    if (x == 0.0) {
        return std::copysign(rounded(kHalfPi), y);
    }
    const double a = angle(DD{std::fabs(y)}, DD{x}, m);
    return y < 0.0 ? -a : a;
}

double asinBy(double x, Method m) {
    if (!(std::fabs(x) <= 1.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (x == 0.0) {
        return x;
    }
    const double a = angle(DD{std::fabs(x)}, complement(x), m);
    return x < 0.0 ? -a : a;
}

double acosBy(double x, Method m) {
    if (!(std::fabs(x) <= 1.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (x == 1.0) {
        return 0.0;
    }
    return angle(complement(x), DD{x}, m);
}

} // namespace

double sin(double x) {
    return sinBy(x, Method::kTable);
}
double cos(double x) {
    return cosBy(x, Method::kTable);
}
double atan2(double y, double x) {
    return atan2By(y, x, Method::kTable);
}
double asin(double x) {
    return asinBy(x, Method::kTable);
}
double acos(double x) {
    return acosBy(x, Method::kTable);
}

namespace full_series {

double sin(double x) {
    return sinBy(x, Method::kFullSeries);
}
double cos(double x) {
    return cosBy(x, Method::kFullSeries);
}
double atan2(double y, double x) {
    return atan2By(y, x, Method::kFullSeries);
}
double asin(double x) {
    return asinBy(x, Method::kFullSeries);
}
double acos(double x) {
    return acosBy(x, Method::kFullSeries);
}

double tableDeviation(Function f, double a, double b) {
    const auto relative = [](DD table, DD full) { return std::fabs((table - full).hi) / std::fabs(full.hi); };
    switch (f) {
    case Function::kSin:
    case Function::kCos: {
        if (a == 0.0 || !(std::fabs(a) <= kReductionLimit)) {
            return 0.0;
        }
        const Reduced v = reduce(a);
        const int q = f == Function::kSin ? 0 : 1;
        return relative(onCircle(v, q, Method::kTable), onCircle(v, q, Method::kFullSeries));
    }
    case Function::kAsin:
        if (a == 0.0 || !(std::fabs(a) <= 1.0)) {
            return 0.0;
        }
        return relative(angleOf(DD{std::fabs(a)}, complement(a), Method::kTable),
                        angleOf(DD{std::fabs(a)}, complement(a), Method::kFullSeries));
    case Function::kAcos:
        if (a == 1.0 || !(std::fabs(a) <= 1.0)) {
            return 0.0;
        }
        return relative(angleOf(complement(a), DD{a}, Method::kTable),
                        angleOf(complement(a), DD{a}, Method::kFullSeries));
    case Function::kAtan2:
        if (a == 0.0 || b == 0.0 || !std::isfinite(a) || !std::isfinite(b)) {
            return 0.0;
        }
        return relative(angleOf(DD{std::fabs(a)}, DD{b}, Method::kTable),
                        angleOf(DD{std::fabs(a)}, DD{b}, Method::kFullSeries));
    }
    return 0.0;
}

} // namespace full_series

} // namespace numeric
