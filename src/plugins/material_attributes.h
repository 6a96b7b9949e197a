// The material attributes of one surface: the options of a shape material
// that a surface cannot express. Every live instance is listed in a
// module-wide registry, in creation order, through which the exporter finds
// the attributes of a surface and the IFL materials.
#pragma once

#include "lw_io.h"
#include "lw_types.h"
#include "settings/material_key.h"

#include <cstdint>

inline constexpr std::int32_t kMaterialAttributesVersion = 4;

// Material flag bits the attributes contribute.
inline constexpr std::uint32_t kMaterialAdditive = 0x08;
inline constexpr std::uint32_t kMaterialSubtractive = 0x10;
inline constexpr std::uint32_t kMaterialNoEnvironmentMap = 0x40;
inline constexpr std::uint32_t kMaterialNoMipMaps = 0x80;
inline constexpr std::uint32_t kMaterialNoMipMapBorders = 0x100;
inline constexpr std::uint32_t kMaterialIFL = 0x8000000;

class CLWESData {
public:
    // Registers the instance with a new key: the host's system ID and the
    // current time in seconds, raised a second at a time while a live
    // instance has that key.
    explicit CLWESData(LWSurfaceID surface = 0);
    virtual ~CLWESData();
    CLWESData(const CLWESData&) = delete;
    CLWESData& operator=(const CLWESData&) = delete;

    ::MaterialKey MaterialKey;
    LWSurfaceID Surface = 0;
    std::int32_t TransparencyType = 0; // 0 normal, 1 additive, 2 subtractive
    std::int32_t NoMipMaps = 0;
    std::int32_t NoMipMapBorders = 0;
    std::int32_t IsIFL = 0;
    float DetailScale = 1.0f;
    std::int32_t DetailEnvironmentMapped = 0;

    // Bits for the surface's own material, and for its detail-map material.
    std::uint32_t flagBits() const;
    std::uint32_t detailFlagBits() const;

    // Takes over the options; the key and the surface stay this instance's.
    void copyOptions(const CLWESData& from);

    void save(const LWSaveState& state) const;
    // Reads any version. Values the version does not have, or that the
    // stream runs out before, keep what they were.
    void load(const LWLoadState& state);
};

// Registry queries. Pointers stay valid while the instance lives.
const CLWESData* attributesOfSurface(LWSurfaceID surface); // the first one registered
int materialAttributesCount();
const CLWESData* materialAttributesAt(int i);
int iflMaterialAttributesCount(); // IsIFL equal to 1
const CLWESData* iflMaterialAttributesAt(int i);

// The clock new keys are made from: POSIX time in whole seconds. Null
// restores the system clock.
using PosixClock = std::int64_t (*)();
void setMaterialKeyClock(PosixClock clock);
