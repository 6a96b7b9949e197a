/*
 * Reads an item's pivot, scale, rotation and position from the host and composes them into
 * matrices. With row vectors the leftmost factor acts first, so each further step is multiplied on
 * the right. Local matrices chained up the parents give world matrices, and goalRotation() goes
 * back from world to parent space through an inverse. Parameters and angles are double, but matrix
 * elements are rounded to float at each product.
 */
#include "host/item_transforms.h"

#include "host/services.h"
#include "numeric/trig.h"

#include <cmath>

namespace {

float& at(ItemMatrix& m, int row, int col) {
    return m[row * 4 + col];
}
float at(const ItemMatrix& m, int row, int col) {
    return m[row * 4 + col];
}

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

// The fallback also seeds the buffer given to the host, so a component the call leaves unwritten
// keeps its fallback value.
Vec3 readParam(LWItemID item, LWItemParam param, LWTime t, Vec3 fallback) {
    const LWItemInfo* items = hostServices().items;
    if (items == nullptr) {
        return fallback;
    }
    LWDVector v = {fallback.x, fallback.y, fallback.z};
    items->param(item, param, t, v);
    return {v[0], v[1], v[2]};
}

Hpb asHpb(const Vec3& v) {
    return {v.x, v.y, v.z};
}

ItemMatrix translation(const Vec3& v) {
    ItemMatrix m = identityMatrix();
    at(m, 3, 0) = static_cast<float>(v.x);
    at(m, 3, 1) = static_cast<float>(v.y);
    at(m, 3, 2) = static_cast<float>(v.z);
    return m;
}

ItemMatrix scaling(const Vec3& s) {
    ItemMatrix m = identityMatrix();
    at(m, 0, 0) = static_cast<float>(s.x);
    at(m, 1, 1) = static_cast<float>(s.y);
    at(m, 2, 2) = static_cast<float>(s.z);
    return m;
}

ItemMatrix rotation(const Hpb& hpb) {
    ItemMatrix m = identityMatrix();
    // Only the upper 3x3 is written, so the identity supplies the fourth row and column.
    rotationFromHpb(hpb, m);
    return m;
}

Vec3 negated(const Vec3& v) {
    return {-v.x, -v.y, -v.z};
}

// Determinant of the 3x3 minor of `m` without row `row` and column `col`.
float minor3(const ItemMatrix& m, int row, int col) {
    // r and c list the three rows and columns that remain: leaving out row 1 gives r = 0, 2, 3.
    int r[3], c[3];
    for (int i = 0, k = 0; i < 4; ++i) {
        if (i != row) {
            r[k++] = i;
        }
    }
    for (int j = 0, k = 0; j < 4; ++j) {
        if (j != col) {
            c[k++] = j;
        }
    }
    auto e = [&](int i, int j) { return at(m, r[i], c[j]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
           e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

} // namespace

ItemMatrix identityMatrix() {
    ItemMatrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

// The result is built in an array of its own, so callers can assign it back to one of the
// operands.
ItemMatrix matrixProduct(const ItemMatrix& a, const ItemMatrix& b) {
    ItemMatrix out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = at(a, i, 0) * at(b, 0, j);
            sum += at(a, i, 1) * at(b, 1, j);
            sum += at(a, i, 2) * at(b, 2, j);
            sum += at(a, i, 3) * at(b, 3, j);
            at(out, i, j) = sum;
        }
    }
    return out;
}

void rotationFromHpb(const Hpb& hpb, ItemMatrix& target) {
    // A heading of pi/2 without pitch or bank gives the rows (0, 0, -1), (0, 1, 0), (1, 0, 0),
    // apart from rounding, which takes +z to +x.
    const double ch = numeric::cos(hpb.heading), sh = numeric::sin(hpb.heading);
    const double cp = numeric::cos(hpb.pitch), sp = numeric::sin(hpb.pitch);
    const double cb = numeric::cos(hpb.bank), sb = numeric::sin(hpb.bank);
    // Rb Rp Rh multiplied out.
    const double r[3][3] = {
        {cb * ch + sb * sp * sh, sb * cp, -cb * sh + sb * sp * ch},
        {-sb * ch + cb * sp * sh, cb * cp, sb * sh + cb * sp * ch},
        {cp * sh, -sp, cp * ch},
    };
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            at(target, i, j) = static_cast<float>(r[i][j]);
        }
    }
}

Hpb hpbFromMatrix(const ItemMatrix& m) {
    // This element is -sin(pitch). Float rounding can push it slightly past 1 or -1, outside the
    // domain of asin, so it is clamped first.
    const double m21 = at(m, 2, 1);
    double pitch;
    if (m21 > 1.0) {
        pitch = numeric::asin(-1.0);
    } else if (m21 < -1.0) {
        pitch = numeric::asin(1.0);
    } else {
        pitch = numeric::asin(-m21);
    }
    // cos(pitch) is the common factor of both element pairs below. asin keeps pitch within -pi/2
    // to pi/2, so a rotation built with a larger pitch comes back as a different triple of angles
    // for the same rotation.
    const float k = static_cast<float>(numeric::cos(pitch));
    Hpb hpb;
    hpb.pitch = pitch;
    hpb.heading = numeric::atan2(at(m, 2, 0) / k, at(m, 2, 2) / k);
    hpb.bank = numeric::atan2(at(m, 0, 1) / k, at(m, 1, 1) / k);
    return hpb;
}

bool matrixInverse(const ItemMatrix& m, ItemMatrix& out) {
    ItemMatrix cofactors{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const float sign = ((i + j) % 2 == 0) ? 1.0f : -1.0f;
            at(cofactors, i, j) = sign * minor3(m, i, j);
        }
    }
    // Expands along row 0, reusing the cofactors already computed.
    float det = at(m, 0, 0) * at(cofactors, 0, 0);
    det += at(m, 0, 1) * at(cofactors, 0, 1);
    det += at(m, 0, 2) * at(cofactors, 0, 2);
    det += at(m, 0, 3) * at(cofactors, 0, 3);
    // The limit is absolute, so small scales reach it too: a uniform scale of 0.005 has
    // determinant 1.25e-7 and is answered with false.
    if (std::fabs(det) < 1e-6f) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The indices are swapped because the inverse is the transposed cofactor matrix over
            // the determinant. `m` is no longer read at this point, so `out` may be the same
            // matrix.
            at(out, i, j) = at(cofactors, j, i) / det;
        }
    }
    return true;
}

// The caller's angles take the place of the item's own rotation, and scale and position are left
// out.
void itemRotationMatrix(LWItemID item, LWTime t, const Hpb& hpb, ItemMatrix& m) {
    const Vec3 pivot = readParam(item, LWIP_PIVOT, t, {});
    const Vec3 pivotRotation = readParam(item, LWIP_PIVOT_ROT, t, {});
    m = matrixProduct(m, translation(negated(pivot)));
    m = matrixProduct(m, rotation(hpb));
    m = matrixProduct(m, rotation(asHpb(pivotRotation)));
}

ItemMatrix itemLocalMatrix(LWItemID item, LWTime t) {
    const Vec3 pivot = readParam(item, LWIP_PIVOT, t, {});
    const Vec3 scale = readParam(item, LWIP_SCALING, t, {1.0, 1.0, 1.0});
    const Vec3 rot = readParam(item, LWIP_ROTATION, t, {});
    const Vec3 pivotRotation = readParam(item, LWIP_PIVOT_ROT, t, {});
    const Vec3 position = readParam(item, LWIP_POSITION, t, {});
    // The pivot moves to the origin first so that scale and rotation act about it. With pivot (1,
    // 0, 0), scale 2, no rotation and position (0, 5, 0), the point (3, 0, 0) goes to (2, 0, 0),
    // (4, 0, 0) and then (4, 5, 0).
    ItemMatrix m = translation(negated(pivot));
    m = matrixProduct(m, scaling(scale));
    m = matrixProduct(m, rotation(asHpb(rot)));
    m = matrixProduct(m, rotation(asHpb(pivotRotation)));
    m = matrixProduct(m, translation(position));
    return m;
}

// `m` is an input as well: start from the identity for the plain world matrix, since whatever it
// holds is applied before the item's own transform.
Hpb itemWorldMatrix(LWItemID item, LWTime t, ItemMatrix& m) {
    m = matrixProduct(m, itemLocalMatrix(item, t));
    if (const LWItemInfo* items = hostServices().items) {
        // An id of 0 ends the chain.
        for (LWItemID parent = items->parent(item); parent != 0; parent = items->parent(parent)) {
            m = matrixProduct(m, itemLocalMatrix(parent, t));
        }
    }
    return hpbFromMatrix(m);
}

Hpb goalRotation(LWItemID goal, LWItemID item, LWTime t) {
    ItemMatrix world = identityMatrix();
    itemWorldMatrix(goal, t, world);
    const LWItemInfo* items = hostServices().items;
    const LWItemID parent = items ? items->parent(item) : 0;
    if (parent == 0) {
        return hpbFromMatrix(world);
    }
    ItemMatrix parentWorld = identityMatrix();
    itemWorldMatrix(parent, t, parentWorld);
    // A parent whose matrix cannot be inverted leaves the identity here, so
    // the goal's world rotation is taken as it is.
    ItemMatrix parentInverse = identityMatrix();
    matrixInverse(parentWorld, parentInverse);
    // A child's world matrix is its local one times the parent's world, so multiplying by the
    // parent's inverse on the right leaves the local part.
    return hpbFromMatrix(matrixProduct(world, parentInverse));
}
