// Envelopes as the host has them: keys with a value, a time, the shape of
// the span that ends at the key and that shape's parameters, and behaviours
// before the first and after the last key. Every animated value of the
// headless scene (item motion, dissolve, channels made through the envelope
// service) is an Envelope and is read through `evaluate` alone.
#pragma once

#include "lw_types.h"

#include <array>
#include <vector>

namespace headless {

struct EnvelopeKey {
    LWEnvKeyID id = 0;
    double time = 0.0; // seconds
    double value = 0.0;
    int shape = LWENVSHAPE_TCB; // of the span from the previous key to this one
    // p1 to p6 in the order of a scene file's key line: tension, continuity
    // and bias for TCB; incoming and outgoing tangent in p4 and p5 for
    // Hermite; handle offsets (in dt, in dv, out dt, out dv) for 2D Bezier.
    std::array<double, 6> params{};
};

struct Envelope {
    std::vector<EnvelopeKey> keys; // ascending times, no two equal
    int pre = LWENVBEH_CONSTANT;
    int post = LWENVBEH_CONSTANT;

    // The key at that time; a new one, with `shape` and no parameters, when
    // there is none.
    EnvelopeKey& keyAt(double time, int shape = LWENVSHAPE_TCB);
};

// Points on which the host's own evaluation is not known for certain; the
// defaults are the more likely answers.
struct EnvelopeRules {
    // Hermite tangents used as stored, instead of weighted by the lengths of
    // the spans on either side of an inner key.
    bool hermiteAsStored = false;
};

// No keys: 0. One key: its value at every time.
double evaluate(const Envelope& envelope, double time, const EnvelopeRules& rules = {});

} // namespace headless
