// The trigonometric functions evaluated by their full series alone, without
// the tables that speed up numeric::sin and the rest. numeric::sin and
// numeric::full_series::sin return the same bits for every argument; this
// is here so that tests can hold them to that.
#pragma once

namespace numeric::full_series {

double sin(double x);
double cos(double x);
double asin(double x);
double acos(double x);
double atan2(double y, double x);

// How far the double-double result the tables give is from the full
// series', relative to it, before rounding (a is y for the arc tangent, b
// its x); 0 where the tables are not used. The tables' results are rounded
// only where nothing within 2^-86 of them rounds otherwise, which holds the
// returned bits to the full series' only while this stays below 2^-88.
enum class Function { kSin, kCos, kAsin, kAcos, kAtan2 };
double tableDeviation(Function f, double a, double b = 0.0);

} // namespace numeric::full_series
