// Item matrices in the host's convention: 4x4 float32, row-major, a point is
// a row vector multiplied on the left (p' = p M) and the translation sits in
// the fourth row (elements 12, 13, 14). Angles are heading, pitch and bank in
// radians.
//
// Every routine that reads an item goes through the acquired item service;
// without one, items read as having no pivot, rotation or position and unit
// scale.
#pragma once

#include "lw_types.h"

#include <array>

using ItemMatrix = std::array<float, 16>;

struct Hpb {
    double heading = 0.0;
    double pitch = 0.0;
    double bank = 0.0;
};

ItemMatrix identityMatrix();

// A B, each element a float32 sum of four products taken in index order.
ItemMatrix matrixProduct(const ItemMatrix& a, const ItemMatrix& b);

// Writes R = Rb Rp Rh into rows 0-2, columns 0-2 of `target`; the other
// elements stay as they were, so callers usually start from the identity.
void rotationFromHpb(const Hpb& hpb, ItemMatrix& target);

// Heading, pitch and bank of the upper 3x3 part, the inverse of
// rotationFromHpb for pure rotations.
Hpb hpbFromMatrix(const ItemMatrix& m);

// Writes the inverse of `m` into `out` and answers true; when the absolute
// determinant is below 1e-6 `out` is left untouched and the answer is false.
bool matrixInverse(const ItemMatrix& m, ItemMatrix& out);

// m := m T(-pivot) R(hpb) R(pivot rotation), with the item's pivot point and
// pivot rotation at time t.
void itemRotationMatrix(LWItemID item, LWTime t, const Hpb& hpb, ItemMatrix& m);

// T(-pivot) S(scale) R(rotation) R(pivot rotation) T(position) at time t.
ItemMatrix itemLocalMatrix(LWItemID item, LWTime t);

// m := m L(item) L(parent) L(grandparent) ... up the host's parent chain;
// answers the heading, pitch and bank of the result.
Hpb itemWorldMatrix(LWItemID item, LWTime t, ItemMatrix& m);

// The rotation an item takes from its IK goal: the goal's world rotation,
// made relative to the item's parent when it has one.
Hpb goalRotation(LWItemID goal, LWItemID item, LWTime t);
