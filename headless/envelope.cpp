#include "headless/envelope.h"

#include <algorithm>
#include <cmath>

namespace headless {

namespace {

using Keys = std::vector<EnvelopeKey>;

// Tangents below are value changes over a whole span (dv/ds with s from 0 to
// 1 across the span), not per second.

double spanLength(const Keys& k, size_t i) {
    return k[i + 1].time - k[i].time;
}

// A Bezier handle's slope; a handle with (almost) no length stands for a
// very steep one rather than dividing by zero.
double handleSlope(double dv, double dt) {
    return std::abs(dt) <= 1e-5 ? dv * 1e5 : dv / dt;
}

// Of k[i] into the span from k[i] to k[i + 1], chosen by k[i]'s own shape.
// At an inner key the tangent is weighted by how much of the time around the
// key this span takes, so that the slope per second is continuous; the first
// key has only this span and takes its chord at full weight.
double outgoing(const Keys& k, size_t i, const EnvelopeRules& rules) {
    const EnvelopeKey& key = k[i];
    const double chord = k[i + 1].value - key.value;
    const double length = spanLength(k, i);
    const bool inner = i > 0;
    const double w = inner ? length / (spanLength(k, i - 1) + length) : 1.0;
    switch (key.shape) {
    case LWENVSHAPE_TCB: {
        const auto [tension, continuity, bias] = std::array{key.params[0], key.params[1], key.params[2]};
        const double leaving = (1 - tension) * (1 - continuity) * (1 - bias);
        if (!inner) {
            return leaving * chord;
        }
        const double arriving = (1 - tension) * (1 + continuity) * (1 + bias);
        return w * (arriving * (key.value - k[i - 1].value) + leaving * chord);
    }
    case LWENVSHAPE_LINEAR:
        return inner ? w * (k[i + 1].value - k[i - 1].value) : chord;
    case LWENVSHAPE_HERMITE:
    case LWENVSHAPE_BEZIER:
        return (rules.hermiteAsStored ? 1.0 : w) * key.params[4];
    case LWENVSHAPE_BEZIER2D:
        return length * handleSlope(key.params[3], key.params[2]);
    default: // stepped
        return 0.0;
    }
}

// Of k[j] into the span from k[j - 1] to k[j], chosen by k[j]'s own shape;
// the mirror image of `outgoing`.
double incoming(const Keys& k, size_t j, const EnvelopeRules& rules) {
    const EnvelopeKey& key = k[j];
    const double chord = key.value - k[j - 1].value;
    const double length = spanLength(k, j - 1);
    const bool inner = j + 1 < k.size();
    const double w = inner ? length / (length + spanLength(k, j)) : 1.0;
    switch (key.shape) {
    case LWENVSHAPE_TCB: {
        const auto [tension, continuity, bias] = std::array{key.params[0], key.params[1], key.params[2]};
        const double arriving = (1 - tension) * (1 - continuity) * (1 + bias);
        if (!inner) {
            return arriving * chord;
        }
        const double leaving = (1 - tension) * (1 + continuity) * (1 - bias);
        return w * (arriving * chord + leaving * (k[j + 1].value - key.value));
    }
    case LWENVSHAPE_LINEAR:
        return inner ? w * (k[j + 1].value - k[j - 1].value) : chord;
    case LWENVSHAPE_HERMITE:
    case LWENVSHAPE_BEZIER:
        return (rules.hermiteAsStored ? 1.0 : w) * key.params[3];
    case LWENVSHAPE_BEZIER2D:
        return length * handleSlope(key.params[1], key.params[0]);
    default:
        return 0.0;
    }
}

double cubicBezier(double u, double p0, double p1, double p2, double p3) {
    const double r = 1 - u;
    return r * r * r * p0 + 3 * u * r * r * p1 + 3 * u * u * r * p2 + u * u * u * p3;
}

// The span from k[i] to k[i + 1] as a Bezier curve in the (time, value)
// plane. A previous key of another shape gets the handle that reproduces
// its Hermite tangent.
double bezierSpan(const Keys& k, size_t i, double t, const EnvelopeRules& rules) {
    const EnvelopeKey& a = k[i];
    const EnvelopeKey& b = k[i + 1];
    const bool ownHandle = a.shape == LWENVSHAPE_BEZIER2D;
    const double t1 = a.time + (ownHandle ? a.params[2] : spanLength(k, i) / 3);
    const double v1 = a.value + (ownHandle ? a.params[3] : outgoing(k, i, rules) / 3);
    const double t2 = b.time + b.params[0];
    const double v2 = b.value + b.params[1];
    // Time runs from a.time below t to b.time above it, so bisection keeps a
    // root between its bounds even for handles that make time turn back.
    double lo = 0.0, hi = 1.0;
    for (int step = 0; step < 200; ++step) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) {
            break;
        }
        (cubicBezier(mid, a.time, t1, t2, b.time) < t ? lo : hi) = mid;
    }
    return cubicBezier(0.5 * (lo + hi), a.value, v1, v2, b.value);
}

// t within [first key, last key].
double inRange(const Keys& k, double t, const EnvelopeRules& rules) {
    const auto after = std::lower_bound(k.begin(), k.end(), t,
                                        [](const EnvelopeKey& key, double x) { return key.time < x; });
    const size_t i = after == k.begin() ? 0 : static_cast<size_t>(after - k.begin()) - 1;
    const EnvelopeKey& a = k[i];
    const EnvelopeKey& b = k[i + 1];
    // Key times give the key's value whatever the shapes, stepped included.
    if (t == a.time) {
        return a.value;
    }
    if (t == b.time) {
        return b.value;
    }
    const double s = (t - a.time) / spanLength(k, i);
    switch (b.shape) {
    case LWENVSHAPE_TCB:
    case LWENVSHAPE_HERMITE:
    case LWENVSHAPE_BEZIER: {
        const double s2 = s * s, s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * a.value + (3 * s2 - 2 * s3) * b.value +
               (s3 - 2 * s2 + s) * outgoing(k, i, rules) + (s3 - s2) * incoming(k, i + 1, rules);
    }
    case LWENVSHAPE_LINEAR:
        return a.value + s * (b.value - a.value);
    case LWENVSHAPE_STEPPED:
        return a.value;
    case LWENVSHAPE_BEZIER2D:
        return bezierSpan(k, i, t, rules);
    default:
        return 0.0;
    }
}

} // namespace

EnvelopeKey& Envelope::keyAt(double time, int shape) {
    auto it = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const EnvelopeKey& k, double t) { return k.time < t; });
    if (it != keys.end() && it->time == time) {
        return *it;
    }
    EnvelopeKey key;
    key.time = time;
    key.shape = shape;
    return *keys.insert(it, key);
}

double evaluate(const Envelope& envelope, double time, const EnvelopeRules& rules) {
    const Keys& k = envelope.keys;
    if (k.empty()) {
        return 0.0;
    }
    const EnvelopeKey& first = k.front();
    const EnvelopeKey& last = k.back();
    if (k.size() == 1) {
        return first.value;
    }
    double t = time;
    double offset = 0.0;
    if (t < first.time || t > last.time) {
        const bool before = t < first.time;
        const int behavior = before ? envelope.pre : envelope.post;
        switch (behavior) {
        case LWENVBEH_RESET:
            return 0.0;
        case LWENVBEH_LINEAR:
            if (before) {
                return first.value + outgoing(k, 0, rules) / spanLength(k, 0) * (t - first.time);
            }
            return last.value +
                   incoming(k, k.size() - 1, rules) / spanLength(k, k.size() - 2) * (t - last.time);
        case LWENVBEH_REPEAT:
        case LWENVBEH_OSCILLATE:
        case LWENVBEH_OFFSET_REPEAT: {
            // Copies of the key range, numbered q from the range itself (0).
            const double length = last.time - first.time;
            const double q = length > 0 ? std::floor((t - first.time) / length) : 0.0;
            t = std::clamp(t - q * length, first.time, last.time);
            if (behavior == LWENVBEH_OSCILLATE && std::fmod(q, 2.0) != 0.0) {
                t = first.time + last.time - t;
            }
            if (behavior == LWENVBEH_OFFSET_REPEAT) {
                offset = q * (last.value - first.value);
            }
            break;
        }
        default: // constant
            return before ? first.value : last.value;
        }
    }
    return inRange(k, t, rules) + offset;
}

} // namespace headless
