/*
 * Keeps a curve's keys in ascending order as they are set, and reads the curve by a binary search
 * that relies on that order.
 */
#include "headless/motion.h"

#include <algorithm>

namespace headless {

void Curve::setKey(double time, double v) {
    auto it =
        std::lower_bound(keys.begin(), keys.end(), time, [](const Key& k, double t) { return k.time < t; });
    if (it != keys.end() && it->time == time) {
        it->value = v;
    } else {
        keys.insert(it, Key{time, v});
    }
}

double evaluate(const Curve& curve, double time) {
    const auto& keys = curve.keys;
    if (keys.empty()) {
        return curve.value;
    }
    if (time <= keys.front().time) {
        return keys.front().value;
    }
    if (time >= keys.back().time) {
        return keys.back().value;
    }
    auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](double t, const Key& k) { return t < k.time; });
    // The end tests above leave a key on both sides, with b.time greater than a.time. Keys (0, 10)
    // and (2, 20) read at 0.5 give f = 0.25 and the value 12.5.
    const Key& b = *after;
    const Key& a = *(after - 1);
    const double f = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * f;
}

} // namespace headless
