// An object of the headless host's scene and the database built from it.
#pragma once

#include "headless/host.h"
#include "scene/object_db.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

class SceneFixture : public ::testing::Test {
protected:
    headless::Host host;
    headless::Scene& scene = host.scene();
    LWItemID object = scene.addObject("Body", "body.lwo");

    CLWObjectDB build(int positionSet = CLWObjectDB::kNormalPositions, bool discontinuous = true,
                      bool doubleSided = true) {
        return CLWObjectDB(object, headless::Host::global(), positionSet, discontinuous, doubleSided);
    }

    LWPntID point(float x, float y, float z) { return scene.addPoint(object, x, y, z); }
    LWPolID polygon(const std::vector<LWPntID>& points, const std::string& surface) {
        return scene.addPolygon(object, points, surface);
    }
    LWSurfaceID surface(const std::string& name) { return scene.addSurface(name, "body.lwo"); }

    // The surface's "BaseColor" texture gets an image layer.
    headless::TextureLayer& colorLayer(LWSurfaceID surface, int projection) {
        const LWTLayerID id = scene.addTextureLayer(scene.addTexture(surface, "BaseColor"), LWTLT_IMAGE);
        headless::TextureLayer& layer = scene.textureLayer(id);
        layer.projection = projection;
        return layer;
    }
    // A surface textured through the object's "TXUV" map of that name.
    LWSurfaceID uvMappedSurface(const std::string& name, const std::string& map) {
        const LWSurfaceID s = surface(name);
        colorLayer(s, LWTXPROJ_UV).uvMap = map;
        return s;
    }
    void setUV(LWPntID p, float u, float v) { scene.setVMapValue(object, LWVMAP_TXUV, "uv", p, {u, v}); }
    void setUV(LWPntID p, LWPolID on, float u, float v) {
        scene.setVMapPolygonValue(object, LWVMAP_TXUV, "uv", p, on, {u, v});
    }

    std::vector<std::string> errors() const {
        std::vector<std::string> lines;
        for (const headless::Message& m : host.messages()) {
            if (m.kind == headless::Message::Kind::Error) {
                lines.push_back(m.line1 + " / " + m.line2);
            }
        }
        return lines;
    }
};

// A vertex of a point with a coordinate the host gave in single precision.
// A list the database hands out as a view, as a vector for comparisons.
template <typename T> std::vector<T> listOf(std::span<const T> view) {
    return {view.begin(), view.end()};
}

inline void expectUV(const UVVertex& vertex, int point, float u, float v) {
    EXPECT_EQ(vertex.point, point);
    EXPECT_EQ(vertex.u, static_cast<double>(u));
    EXPECT_EQ(vertex.v, static_cast<double>(v));
}
