#include "demo_scene.h"

#include "settings/object_list.h"
#include "settings/text.h"

#include <vector>

namespace KestrelDemo {

namespace {

constexpr double kPi = 3.14159265358979323846;

const std::string kHullFile = "objects/Hull.lwo";
const std::string kHullLowFile = "objects/Hull-low.lwo";
const std::string kArmFile = "objects/Arm.lwo";

// A surface whose colour comes from an image through the "HullUV" map.
void addHullSkin(headless::Scene& scene, const std::string& objectFile, LWImageID image) {
    LWSurfaceID skin = scene.addSurface("HullSkin", objectFile);
    scene.surface(skin).floats["SmoothingAngle"] = {kPi / 3.0, 0.0, 0.0};
    LWTLayerID layer = scene.addTextureLayer(scene.addTexture(skin, "BaseColor"), LWTLT_IMAGE);
    headless::TextureLayer& colour = scene.textureLayer(layer);
    colour.projection = LWTXPROJ_UV;
    colour.uvMap = "HullUV";
    colour.image = image;
}

void setUV(headless::Scene& scene, LWItemID object, LWPntID point, float u, float v) {
    scene.setVMapValue(object, LWVMAP_TXUV, "HullUV", point, {u, v});
}

// A four-sided pyramid on a square deck, the deck's seam point carrying its
// own coordinate on one face, and a double-sided sail above it.
void buildHull(headless::Scene& scene, LWItemID hull) {
    std::vector<LWPntID> deck = {
        scene.addPoint(hull, -1.0f, 0.0f, -1.0f), scene.addPoint(hull, 1.0f, 0.0f, -1.0f),
        scene.addPoint(hull, 1.0f, 0.0f, 1.0f), scene.addPoint(hull, -1.0f, 0.0f, 1.0f)};
    LWPntID keel = scene.addPoint(hull, 0.0f, -0.8f, 0.0f);
    const float u[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 4; ++i)
        setUV(scene, hull, deck[i], u[i], 1.0f);
    setUV(scene, hull, keel, 0.5f, 0.0f);
    std::vector<LWPolID> sides;
    for (int i = 0; i < 4; ++i)
        sides.push_back(scene.addPolygon(hull, {deck[i], deck[(i + 1) % 4], keel}, "HullSkin"));
    // The texture wraps around: the last side ends at u = 1, not back at 0.
    scene.setVMapPolygonValue(hull, LWVMAP_TXUV, "HullUV", deck[0], sides[3], {1.0f, 1.0f});

    LWPntID mastFoot = scene.addPoint(hull, 0.0f, 0.0f, 0.0f);
    LWPntID mastTop = scene.addPoint(hull, 0.0f, 1.5f, 0.0f);
    LWPntID boom = scene.addPoint(hull, 0.0f, 0.1f, 0.9f);
    scene.addPolygon(hull, {mastFoot, mastTop, boom}, "Sail");
}

// The same hull with the deck as two triangles only.
void buildHullLow(headless::Scene& scene, LWItemID low) {
    LWPntID a = scene.addPoint(low, -1.0f, 0.0f, -1.0f);
    LWPntID b = scene.addPoint(low, 1.0f, 0.0f, -1.0f);
    LWPntID c = scene.addPoint(low, 1.0f, 0.0f, 1.0f);
    LWPntID d = scene.addPoint(low, -1.0f, 0.0f, 1.0f);
    setUV(scene, low, a, 0.0f, 0.0f);
    setUV(scene, low, b, 1.0f, 0.0f);
    setUV(scene, low, c, 1.0f, 1.0f);
    setUV(scene, low, d, 0.0f, 1.0f);
    scene.addPolygon(low, {a, b, c}, "HullSkin");
    scene.addPolygon(low, {a, c, d}, "HullSkin");
}

// A column of three rings standing at x = 1.5: the bottom follows Upper, the
// top Lower, the middle both by half.
void buildArm(headless::Scene& scene, LWItemID arm) {
    std::vector<std::vector<LWPntID>> rings;
    for (int level = 0; level < 3; ++level) {
        float y = static_cast<float>(level);
        rings.push_back({scene.addPoint(arm, 1.3f, y, -0.2f), scene.addPoint(arm, 1.7f, y, -0.2f),
                         scene.addPoint(arm, 1.5f, y, 0.2f)});
        for (LWPntID p : rings.back()) {
            float lower = static_cast<float>(level) * 0.5f;
            if (lower < 1.0f)
                scene.setVMapValue(arm, LWVMAP_WGHT, "upper", p, {1.0f - lower});
            if (lower > 0.0f)
                scene.setVMapValue(arm, LWVMAP_WGHT, "lower", p, {lower});
        }
    }
    for (int level = 0; level < 2; ++level) {
        const auto& r0 = rings[level];
        const auto& r1 = rings[level + 1];
        for (int i = 0; i < 3; ++i) {
            int j = (i + 1) % 3;
            scene.addPolygon(arm, {r0[i], r0[j], r1[j]}, "Metal");
            scene.addPolygon(arm, {r0[i], r1[j], r1[i]}, "Metal");
        }
    }
}

} // namespace

DemoItems buildDemoScene(headless::Scene& scene) {
    scene.name = "Demo";
    DemoItems items;
    LWImageID hullImage = scene.addImage("images/hull.png");

    items.ship = scene.addObject("Ship");

    items.hull = scene.addObject("Hull", kHullFile);
    scene.setParent(items.hull, items.ship);
    scene.setPosition(items.hull, 0.0, 0.5, 0.0);
    scene.setRotation(items.hull, kPi / 6.0, 0.0, 0.0);
    addHullSkin(scene, kHullFile, hullImage);
    LWSurfaceID sail = scene.addSurface("Sail", kHullFile);
    scene.surface(sail).ints["Sidedness"] = 3;
    buildHull(scene, items.hull);

    // Skinned points are exported in object space and the bones carry them,
    // so the arm's object stays at the origin and its bones place it.
    items.arm = scene.addObject("Arm", kArmFile);
    scene.setParent(items.arm, items.ship);
    scene.setDissolve(items.arm, 0.25);
    scene.addSurface("Metal", kArmFile);
    buildArm(scene, items.arm);
    items.upper = scene.addBone(items.arm, "Upper");
    scene.setRest(items.upper, {1.5, 0.0, 0.0}, {0.0, -kPi / 2.0, 0.0});
    scene.item(items.upper).weightMap = "upper";
    items.lower = scene.addBone(items.arm, "Lower");
    scene.setParent(items.lower, items.upper);
    scene.setRest(items.lower, {0.0, 0.0, 1.0}, {0.0, 0.0, 0.0});
    scene.item(items.lower).weightMap = "lower";

    items.hullLow = scene.addObject("Hull-low", kHullLowFile);
    addHullSkin(scene, kHullLowFile, hullImage);
    buildHullLow(scene, items.hullLow);
    return items;
}

void configureDemoSaveSet(CLWData& data, const DemoItems& items, const std::string& output) {
    setPath(data.KSHFileName, output);
    data.TotalLevelsOfDetail = 2; // three levels
    setDetailPixelSize(data, 0, 128);
    setDetailPixelSize(data, 1, 48);
    setDetailPixelSize(data, 2, 16);
    data.DetailIsBillboard[2] = 1;
    data.MinPixelSize = 8;

    for (LWItemID exported : {items.ship, items.hull, items.arm})
        if (ObjectInfo* record = objectRecord(data, exported))
            record->ExportType = kExportMeshOrNode;
    if (ObjectInfo* hull = objectRecord(data, items.hull)) {
        setName(hull->KSHName, "hull");
        hull->EncodedNormals = 1;
        hull->DetailObject[1] = items.hullLow;
    }
    if (ObjectInfo* arm = objectRecord(data, items.arm))
        arm->DetailRotation[1] = 2; // the far arm turns to face the camera
}

} // namespace KestrelDemo
