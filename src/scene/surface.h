// The surfaces of one object as the object database keeps them: the host's
// channel values, and the first colour layer that tells how texture
// coordinates are found.
#pragma once

#include "lw_types.h"

#include <array>
#include <cstdint>
#include <string>

struct SurfaceRecord {
    LWSurfaceID id = 0;
    std::string name;
    std::array<float, 3> baseColor{};
    float luminosity = 0.0f;
    float diffuse = 0.0f;
    float specularity = 0.0f;
    float reflectivity = 0.0f;
    float transparency = 0.0f;
    float translucency = 0.0f;
    float ior = 0.0f;
    float bump = 0.0f;
    float glossiness = 0.0f;
    float diffuseSharpness = 0.0f;
    float smoothingAngle = 0.0f; // radians
    float reflectionSeamAngle = 0.0f;
    float refractionSeamAngle = 0.0f;
    float colorFilter = 0.0f;
    float colorHighlights = 0.0f;
    float additiveTransparency = 0.0f;
    float alphaValue = 0.0f;
    float glowValue = 0.0f;
    std::array<float, 3> lineColor{};
    float lineSize = 0.0f;
    int32_t alphaOptions = 0;
    int32_t reflectionOptions = 0;
    int32_t refractionOptions = 0;
    int32_t sidedness = 0; // kDoubleSided: both sides are rendered
    int32_t glow = 0;
    int32_t renderOutlines = 0;
    LWImageID reflectionImage = 0;
    LWImageID refractionImage = 0;
    // The first layer of the "BaseColor" texture when it is an image layer,
    // and its projection (LWTXPROJ_*); 0 and kNoProjection otherwise.
    LWTLayerID colorLayer = 0;
    int32_t projection = -1;

    static constexpr int32_t kDoubleSided = 3;
    static constexpr int32_t kNoProjection = -1;
};

// A texture coordinate as `CLWObjectDB::lookupUV` finds it. `polygonSpecific`
// says the coordinate may differ between the polygons that share the point.
struct UVLookup {
    double u = 1.0;
    double v = 1.0;
    bool polygonSpecific = false;
};
