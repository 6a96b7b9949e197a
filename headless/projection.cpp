#include "headless/projection.h"

#include "numeric/trig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace headless {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;

// The position relative to the layer's centre, in the layer's own axes: the
// layer's rotation is undone in the order heading (about +y, turning +z
// toward +x), pitch (about +x, turning +z toward -y), bank (about +z, turning
// +x toward +y), which inverts an item rotation of the same angles.
Vec3 layerSpace(const TextureLayer& layer, const Vec3& position) {
    double x = position[0] - layer.center[0];
    double y = position[1] - layer.center[1];
    double z = position[2] - layer.center[2];
    const double h = layer.rotation[0], p = layer.rotation[1], b = layer.rotation[2];
    if (h != 0.0) {
        const double c = numeric::cos(h), s = numeric::sin(h);
        const double x2 = x * c - z * s;
        z = x * s + z * c;
        x = x2;
    }
    if (p != 0.0) {
        const double c = numeric::cos(p), s = numeric::sin(p);
        const double y2 = y * c + z * s;
        z = z * c - y * s;
        y = y2;
    }
    if (b != 0.0) {
        const double c = numeric::cos(b), s = numeric::sin(b);
        const double x2 = x * c + y * s;
        y = y * c - x * s;
        x = x2;
    }
    return {x, y, z};
}

double safeSize(double s) {
    return s != 0.0 ? s : 1.0;
}

// Tiling keeps values that already lie in [0, 1].
double tile(double x) {
    return x < 0.0 || x > 1.0 ? x - std::floor(x) : x;
}

// The angle around the projection axis, in [0, 2*pi). A point on the axis
// has angle 0 whatever the signs of its zero components.
double turnAngle(const Vec3& d, int axis) {
    const double a = d[(axis + 1) % 3], b = d[(axis + 2) % 3];
    if (a == 0.0 && b == 0.0) {
        return 0.0;
    }
    double theta = 0.0;
    switch (axis) {
    case 0:
        theta = -numeric::atan2(d[2], -d[1]);
        break;
    case 1:
        theta = numeric::atan2(d[0], d[2]);
        break;
    default:
        theta = numeric::atan2(d[0], -d[1]);
        break;
    }
    theta = std::fmod(theta, kTurn);
    return theta < 0.0 ? theta + kTurn : theta;
}

// u runs against the angle so that the image reads from outside.
double turnU(const TextureLayer& layer, const Vec3& d, int axis) {
    const double u = 1.0 - turnAngle(d, axis) / kTurn;
    return layer.widthRepeats != 1.0 ? tile(u * layer.widthRepeats) : u;
}

// The projections measure t down from the image's top edge; v = 1 - t.
std::array<double, 2> planar(const TextureLayer& layer, const Vec3& d, int axis) {
    static const int across[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    const int uAxis = across[axis][0], tAxis = across[axis][1];
    const double u = d[uAxis] / safeSize(layer.size[uAxis]) + 0.5;
    const double t = 0.5 - d[tAxis] / safeSize(layer.size[tAxis]);
    return {u, 1.0 - t};
}

std::array<double, 2> cylindrical(const TextureLayer& layer, const Vec3& d, int axis) {
    double t = 0.5 - d[axis] / safeSize(layer.size[axis]);
    while (t < 0.0) {
        t += 1.0;
    }
    return {turnU(layer, d, axis), 1.0 - t};
}

// Only the centre and the rotation place a spherical image, not the size.
std::array<double, 2> spherical(const TextureLayer& layer, const Vec3& d, int axis) {
    const double a = d[(axis + 1) % 3], b = d[(axis + 2) % 3];
    const double latitude = numeric::atan2(d[axis], std::sqrt(a * a + b * b));
    double t = 0.5 - latitude / std::numbers::pi;
    if (layer.heightRepeats != 1.0) {
        t = tile(t * layer.heightRepeats);
    }
    return {turnU(layer, d, axis), 1.0 - t};
}

} // namespace

std::optional<std::array<double, 2>> projectUV(const TextureLayer& layer, int cubicAxis,
                                               const Vec3& position) {
    const Vec3 d = layerSpace(layer, position);
    const int axis = std::clamp(layer.axis, 0, 2);
    switch (layer.projection) {
    case LWTXPROJ_PLANAR:
        return planar(layer, d, axis);
    case LWTXPROJ_CUBIC:
        return planar(layer, d, std::clamp(cubicAxis, 0, 2));
    case LWTXPROJ_CYLINDRICAL:
        return cylindrical(layer, d, axis);
    case LWTXPROJ_SPHERICAL:
        return spherical(layer, d, axis);
    default:
        return std::nullopt;
    }
}

} // namespace headless
