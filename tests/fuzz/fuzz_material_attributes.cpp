// The material attributes shader's stored data: any stream of typed values,
// through both load states, into an instance as the host creates and loads
// one. What that instance then saves must load into a fresh instance as the
// same options and key.
#include "load_states.h"
#include "plugins/material_attributes.h"
#include "plugins/material_shader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The first and the second instance are made for this same surface id, so the surface cannot be a
// reason for them to differ.
constexpr LWSurfaceID kSurface = 0x5001;

// The time never moves, so anything a material key takes from the clock is the same on each run
// and a failing input fails again.
std::int64_t fixedClock() {
    return 1700000000;
}

// A copy of the values to compare, taken because the first instance is destroyed before the second
// one is created.
struct Options {
    MaterialKey key;
    std::int32_t transparency = 0, noMipMaps = 0, noMipMapBorders = 0, ifl = 0, environment = 0;
    float detailScale = 0;
    std::uint32_t flags = 0, detailFlags = 0;

    explicit Options(const CLWESData& d)
        : key(d.MaterialKey), transparency(d.TransparencyType), noMipMaps(d.NoMipMaps),
          noMipMapBorders(d.NoMipMapBorders), ifl(d.IsIFL), environment(d.DetailEnvironmentMapped),
          detailScale(d.DetailScale), flags(d.flagBits()), detailFlags(d.detailFlagBits()) {}

    // The detail scale goes through sameValue because the input can make it NaN, which is unequal
    // to itself under ==.
    bool operator==(const Options& o) const {
        return key == o.key && transparency == o.transparency && noMipMaps == o.noMipMaps &&
               noMipMapBorders == o.noMipMapBorders && ifl == o.ifl && environment == o.environment &&
               fuzz::sameValue(detailScale, o.detailScale) && flags == o.flags &&
               detailFlags == o.detailFlags;
    }
};

CLWESData* attributes(void* instance) {
    return static_cast<CLWESData*>(instance);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setMaterialKeyClock(fixedClock);
    for (headless::Encoding encoding : fuzz::kEncodings) {
        void* first = materialAttributesCreate(nullptr, kSurface, nullptr);
        // Without an instance there is nothing to test, so the input is passed over and not
        // reported as a failure.
        if (first == nullptr)
            return 0;
        headless::LoadStream in(encoding, fuzz::bytesOf(data, size));
        materialAttributesLoad(first, in.state());
        headless::SaveStream out(encoding);
        materialAttributesSave(first, out.state());
        // Taken after the save, so the second instance is measured against the state the first was
        // in once its bytes were written, not against the raw input.
        const Options loaded(*attributes(first));
        materialAttributesDestroy(first);

        void* second = materialAttributesCreate(nullptr, kSurface, nullptr);
        if (second == nullptr)
            return 0;
        headless::LoadStream back(encoding, out.bytes());
        materialAttributesLoad(second, back.state());
        const bool same = Options(*attributes(second)) == loaded;
        // Destroyed before the verdict is acted on; the comparison has already been reduced to a
        // bool.
        materialAttributesDestroy(second);
        if (!same) {
            std::fprintf(stderr, "saved material attributes load back different\n");
            std::abort();
        }
    }
    return 0;
}
