#pragma once

#include <cstdint>

// Preferences shared by every save set of the module; the scene stores one
// copy of them.
struct Preferences {
    // The positions and normals exported: 0 "Normal", the base ones; 1
    // "Transformed", those after deformation (CLWObjectDB's position sets).
    std::int32_t PolyPointType = 0;
    float InitialTime = 0.0f;
    std::int32_t AllowDiscontinuousUVs = 1;
    std::int32_t ExportDoubleSided = 1;
    float BoneWeightThreshold = 0.01f;
    std::int32_t UseBoneRest = 1;
    std::int32_t ActivateSaveSets = 0;
    std::int32_t CombineCollisionMeshes = 0;
};

// The module's one copy.
Preferences& modulePreferences();
