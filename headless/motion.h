// How an animated value varies over time. Every animated value of the
// headless scene (item motion, dissolve, channel envelopes) is a Curve and is
// read through `evaluate` alone.
#pragma once

#include <vector>

namespace headless {

struct Key {
    double time = 0.0; // seconds
    double value = 0.0;
};

struct Curve {
    double value = 0.0;    // the value while there are no keys
    std::vector<Key> keys; // ascending times

    // Adds a key, replacing one already at that time.
    void setKey(double time, double value);
};

// The constant without keys; with keys, linear between them and held at the
// first and last key outside them.
double evaluate(const Curve& curve, double time);

} // namespace headless
