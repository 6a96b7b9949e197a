#pragma once

#include "headless/host.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "plugins/material_shader.h"
#include "support/module_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

// The time new material keys are made at.
inline std::int64_t g_keyClockNow = 1'700'000'000;

inline std::int64_t testKeyClock() {
    return g_keyClockNow;
}

// What the shader's activation does to its handler record.
inline int activateMaterialAttributes(void* handler) {
    setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(handler));
    return AFUNC_OK;
}

// A fresh headless host whose services the module has acquired, with the
// material attributes shader registered and the key clock fixed.
class MaterialShaderTest : public ::testing::Test {
protected:
    MaterialShaderTest() {
        g_keyClockNow = 1'700'000'000;
        setMaterialKeyClock(testKeyClock);
        host.registerShader(kMaterialAttributesServer, activateMaterialAttributes);
    }

    // A surface with the shader applied, as the artist attaches it.
    LWSurfaceID shadedSurface(const std::string& name) {
        LWSurfaceID surface = scene.addSurface(name, "objects/box.lwo");
        EXPECT_TRUE(host.applySurfaceShader(surface, kMaterialAttributesServer));
        return surface;
    }

    CLWESData& attributes(LWSurfaceID surface, int index = 0) {
        headless::ShaderInstance* shader = host.surfaceShader(surface, index);
        EXPECT_NE(shader, nullptr);
        return *static_cast<CLWESData*>(shader->instance);
    }

    MaterialKey createdKey(std::int64_t seconds) const {
        return {static_cast<std::int32_t>(host.systemId()), static_cast<std::int32_t>(seconds)};
    }

    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
    headless::Scene& scene = host.scene();
};

// Every stored value of an instance, to compare in one go.
struct AttributeValues {
    MaterialKey Key;
    std::int32_t TransparencyType = 0;
    std::int32_t NoMipMaps = 0;
    std::int32_t NoMipMapBorders = 0;
    std::int32_t IsIFL = 0;
    float DetailScale = 1.0f;
    std::int32_t DetailEnvironmentMapped = 0;

    friend bool operator==(const AttributeValues&, const AttributeValues&) = default;
    friend std::ostream& operator<<(std::ostream& out, const AttributeValues& v) {
        return out << "key " << v.Key.SystemID << "/" << v.Key.CreationTime << " transparency "
                   << v.TransparencyType << " mips " << v.NoMipMaps << "/" << v.NoMipMapBorders << " ifl "
                   << v.IsIFL << " detail " << v.DetailScale << "/" << v.DetailEnvironmentMapped;
    }
};

inline AttributeValues valuesOf(const CLWESData& d) {
    AttributeValues v;
    v.Key = d.MaterialKey;
    v.TransparencyType = d.TransparencyType;
    v.NoMipMaps = d.NoMipMaps;
    v.NoMipMapBorders = d.NoMipMapBorders;
    v.IsIFL = d.IsIFL;
    v.DetailScale = d.DetailScale;
    v.DetailEnvironmentMapped = d.DetailEnvironmentMapped;
    return v;
}
