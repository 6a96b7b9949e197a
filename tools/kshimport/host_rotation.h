// Turning the shape's rotations back into the host's angles. The exporter
// stores heading h, pitch p and bank b as the quaternion qB * qP * qH, with
// bank about the shape's y axis, pitch about its x axis and heading about
// its z axis; this finds the three angles of a stored quaternion.
#pragma once

#include "file_info.h"

#include <array>

namespace kshimport {

struct Quaternion {
    double x = 0, y = 0, z = 0, w = 1;
};

// A stored rotation as a unit quaternion (the identity when all four are 0).
Quaternion fromStored(const kshinfo::Quat16& q);

// Heading, pitch and bank in radians, pitch within [-pi/2, pi/2].
std::array<double, 3> headingPitchBank(const Quaternion& q);

} // namespace kshimport
