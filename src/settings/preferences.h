#pragma once

#include <cstdint>

// Preferences shared by every save set of the module; the scene stores one
// copy of them.
struct Preferences {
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
