#include "host_rotation.h"

#include <algorithm>
#include <cmath>

namespace kshimport {

Quaternion fromStored(const kshinfo::Quat16& q) {
    Quaternion r{q.x / 32767.0, q.y / 32767.0, q.z / 32767.0, q.w / 32767.0};
    const double length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (length == 0)
        return {};
    return {r.x / length, r.y / length, r.z / length, r.w / length};
}

// The rotation matrix of qB * qP * qH (column vectors) is
// Ry(b) Rx(p) Rz(h), whose row 1 is (cos p sin h, cos p cos h, -sin p) and
// whose column 2 holds sin b cos p above cos b cos p.
std::array<double, 3> headingPitchBank(const Quaternion& q) {
    const double m10 = 2 * (q.x * q.y + q.z * q.w);
    const double m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    const double m12 = 2 * (q.y * q.z - q.x * q.w);
    const double m02 = 2 * (q.x * q.z + q.y * q.w);
    const double m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    const double pitch = std::asin(std::clamp(-m12, -1.0, 1.0));
    const double heading = std::atan2(m10, m11);
    const double bank = std::atan2(m02, m22);
    return {heading, pitch, bank};
}

} // namespace kshimport
