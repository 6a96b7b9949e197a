// The rotation of an item as the sequences record it: the host's rotation
// parameter, with the angles that inverse kinematics solves taken from what
// the IK channel creator recorded, or the goal's orientation for an item that
// matches its goal, composed with the item's pivot rotation.
#pragma once

#include "lw_types.h"

struct SampledRotation {
    float heading = 0.0f;
    float pitch = 0.0f;
    float bank = 0.0f;
};

// Heading, pitch and bank in radians at host time t (seconds).
SampledRotation sampledRotation(LWItemID item, LWTime t);
