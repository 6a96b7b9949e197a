#include "numeric/trig.h"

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

// Taylor terms up to r^29 for |r| <= π/4, and the arc tangent's up to u^29
// for |u| <= 1/16: both far below 2^-106 of the result after that.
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

// sin r and cos r for |r| <= π/4, by their alternating series in r²:
// a0 - z·(a1 - z·(a2 - ...)).
DD sineSeries(DD r) {
    const Coefficients& c = coefficients();
    const DD r2 = r * r;
    DD sum = c.inverseFactorial[kLastPower];
    for (int n = kLastPower - 2; n >= 1; n -= 2) {
        sum = c.inverseFactorial[n] - r2 * sum;
    }
    return r * sum;
}

DD cosineSeries(DD r) {
    const Coefficients& c = coefficients();
    const DD r2 = r * r;
    DD sum = c.inverseFactorial[kLastPower - 1];
    for (int n = kLastPower - 3; n >= 0; n -= 2) {
        sum = c.inverseFactorial[n] - r2 * sum;
    }
    return sum;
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

// atan(y / x) for 0 <= y <= x, x > 0.
DD arcTangentOfRatio(DD y, DD x) {
    const DD t = y / x;
    const int i = static_cast<int>(std::nearbyint(t.hi * 8.0));
    const DD c{static_cast<double>(i) / 8.0};
    // atan t = atan c + atan((t - c) / (1 + t·c)), with |u| <= 1/16.
    const DD u = (t - c) / (DD{1.0} + t * c);
    const DD u2 = u * u;
    const Coefficients& k = coefficients();
    DD sum = k.inverseOdd[kLastPower];
    for (int n = kLastPower - 2; n >= 1; n -= 2) {
        sum = k.inverseOdd[n] - u2 * sum;
    }
    return kArcTangentOfEighths[i] + u * sum;
}

// The angle of (x, y) for y >= 0, x of either sign, not both zero.
DD angleOf(DD y, DD x) {
    const DD ax = x.hi < 0.0 ? -x : x;
    DD a = y.hi <= ax.hi ? arcTangentOfRatio(y, ax) : kHalfPi - arcTangentOfRatio(ax, y);
    if (x.hi < 0.0) {
        a = kPi - a;
    }
    return a;
}

// sqrt(1 - x²) for |x| <= 1, from the exact square.
DD complement(double x) {
    return squareRoot(DD{1.0} - twoProduct(x, x));
}

// sin x for quadrant 0 of x's reduction, cos x for quadrant 1: a quarter
// turn further on, the sine is the cosine.
double onCircle(double x, int quarterTurns) {
    if (!(std::fabs(x) <= kReductionLimit)) {
        return quarterTurns == 0 ? std::sin(x) : std::cos(x);
    }
    const Reduced v = reduce(x);
    switch ((v.quadrant + quarterTurns) % 4) {
    case 0:
        return rounded(sineSeries(v.r));
    case 1:
        return rounded(cosineSeries(v.r));
    case 2:
        return rounded(-sineSeries(v.r));
    default:
        return rounded(-cosineSeries(v.r));
    }
}

} // namespace

double sin(double x) {
    if (x == 0.0) {
        return x; // the zero's sign, which the reduction would lose
    }
    return onCircle(x, 0);
}

double cos(double x) {
    return onCircle(x, 1);
}

double atan2(double y, double x) {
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
    const double a = rounded(angleOf(DD{std::fabs(y)}, DD{x}));
    return y < 0.0 ? -a : a;
}

double asin(double x) {
    if (!(std::fabs(x) <= 1.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (x == 0.0) {
        return x;
    }
    const double a = rounded(angleOf(DD{std::fabs(x)}, complement(x)));
    return x < 0.0 ? -a : a;
}

double acos(double x) {
    if (!(std::fabs(x) <= 1.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (x == 1.0) {
        return 0.0;
    }
    return rounded(angleOf(complement(x), DD{x}));
}

} // namespace numeric
