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

} // namespace numeric::full_series
