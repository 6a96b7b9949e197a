#include "demo_items.h"

#include <string>
#include <vector>

namespace KestrelDemo {

namespace {

constexpr double kPi = 3.14159265358979323846;

const std::string kHullFile = "objects/Hull.lwo";
const std::string kHullLowFile = "objects/Hull-low.lwo";
const std::string kArmFile = "objects/Arm.lwo";
const std::string kKeelFile = "objects/Keel.lwo";

// The first layer of a new texture on the surface's channel shows the image.
headless::TextureLayer& addImageLayer(headless::Scene& scene, LWSurfaceID surface, const char* channel,
                                      LWImageID image) {
    LWTLayerID layer = scene.addTextureLayer(scene.addTexture(surface, channel), LWTLT_IMAGE);
    headless::TextureLayer& texture = scene.textureLayer(layer);
    texture.image = image;
    return texture;
}

// A surface whose colour comes from an image through the "HullUV" map, with
// a detail image of planks over it.
void addHullSkin(headless::Scene& scene, const std::string& objectFile, LWImageID image, LWImageID planks) {
    LWSurfaceID skin = scene.addSurface("HullSkin", objectFile);
    scene.surface(skin).floats["SmoothingAngle"] = {kPi / 3.0, 0.0, 0.0};
    headless::TextureLayer& colour = addImageLayer(scene, skin, "BaseColor", image);
    colour.projection = LWTXPROJ_UV;
    colour.uvMap = "HullUV";
    addImageLayer(scene, skin, "Diffuse", planks);
}

// The sail shows an image-file-list animation (flag01, flag02, ...); the
// material attributes that make it one, drawn additively, are the exporter's
// and are attached by whoever has the exporter loaded.
LWSurfaceID addSail(headless::Scene& scene) {
    LWSurfaceID sail = scene.addSurface("Sail", kHullFile);
    scene.surface(sail).ints["Sidedness"] = 3;
    scene.surface(sail).floats["Transparency"] = {0.25, 0.0, 0.0};
    addImageLayer(scene, sail, "BaseColor", scene.addImage("images/flag01.tga"));
    return sail;
}

// Polished metal: a reflectance map over the surface's reflectivity.
void addMetal(headless::Scene& scene) {
    LWSurfaceID metal = scene.addSurface("Metal", kArmFile);
    scene.surface(metal).floats["Reflectivity"] = {0.4, 0.0, 0.0};
    addImageLayer(scene, metal, "Reflectivity", scene.addImage("images/chrome.png"));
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

// A closed box around the hull's deck and keel, two triangles a side.
void buildKeel(headless::Scene& scene, LWItemID keel) {
    std::vector<LWPntID> p;
    for (int i = 0; i < 8; ++i)
        p.push_back(scene.addPoint(keel, i & 1 ? 1.0f : -1.0f, i & 2 ? 0.0f : -0.8f, i & 4 ? 1.0f : -1.0f));
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads) {
        scene.addPolygon(keel, {p[q[0]], p[q[1]], p[q[2]]}, "Keel");
        scene.addPolygon(keel, {p[q[0]], p[q[2]], p[q[3]]}, "Keel");
    }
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

// Over the "sail" sequence (frames 0 to 12, 0.4 seconds at the scene's 30
// frames per second) the ship glides forward, the hull rocks, the arm waves
// and fades out.
constexpr double kSailEnd = 12.0 / 30.0;

void addSailingMotion(headless::Scene& scene, const DemoItems& items) {
    scene.keyPosition(items.ship, 0.0, 0.0, 0.0, 0.0);
    scene.keyPosition(items.ship, kSailEnd, 0.0, 0.0, 1.0);
    scene.keyRotation(items.hull, 0.0, kPi / 6.0, 0.0, 0.0);
    scene.keyRotation(items.hull, kSailEnd / 2.0, kPi / 6.0, 0.0, 0.1);
    scene.keyRotation(items.hull, kSailEnd, kPi / 6.0, 0.0, 0.0);
    scene.keyRotation(items.upper, 0.0, 0.0, 0.0, 0.0);
    scene.keyRotation(items.upper, kSailEnd, 0.0, 0.4, 0.0);
    scene.keyRotation(items.lower, 0.0, 0.0, 0.0, 0.0);
    scene.keyRotation(items.lower, kSailEnd, 0.3, 0.0, 0.0);
    scene.keyDissolve(items.arm, 0.0, 0.25);
    scene.keyDissolve(items.arm, kSailEnd, 1.0);
}

} // namespace

DemoItems buildDemoItems(headless::Scene& scene) {
    scene.name = "Demo";
    DemoItems items;
    LWImageID hullImage = scene.addImage("images/hull.png");
    LWImageID planksImage = scene.addImage("images/planks.tga");

    items.ship = scene.addObject("Ship");

    items.hull = scene.addObject("Hull", kHullFile);
    scene.setParent(items.hull, items.ship);
    scene.setPosition(items.hull, 0.0, 0.5, 0.0);
    scene.setRotation(items.hull, kPi / 6.0, 0.0, 0.0);
    addHullSkin(scene, kHullFile, hullImage, planksImage);
    items.sail = addSail(scene);
    buildHull(scene, items.hull);

    // Skinned points are exported in object space and the bones carry them,
    // so the arm's object stays at the origin and its bones place it.
    items.arm = scene.addObject("Arm", kArmFile);
    scene.setParent(items.arm, items.ship);
    scene.setDissolve(items.arm, 0.25);
    addMetal(scene);
    buildArm(scene, items.arm);
    items.upper = scene.addBone(items.arm, "Upper");
    scene.setRest(items.upper, {1.5, 0.0, 0.0}, {0.0, -kPi / 2.0, 0.0});
    scene.item(items.upper).weightMap = "upper";
    items.lower = scene.addBone(items.arm, "Lower");
    scene.setParent(items.lower, items.upper);
    scene.setRest(items.lower, {0.0, 0.0, 1.0}, {0.0, 0.0, 0.0});
    scene.item(items.lower).weightMap = "lower";

    items.hullLow = scene.addObject("Hull-low", kHullLowFile);
    addHullSkin(scene, kHullLowFile, hullImage, planksImage);
    buildHullLow(scene, items.hullLow);

    // Where the hull stands, as the engine's collision tests see it.
    items.keel = scene.addObject("Keel", kKeelFile);
    // A surface of its own, as every polygon of a modelled object has one.
    scene.addSurface("Keel", kKeelFile);
    scene.setParent(items.keel, items.ship);
    scene.setPosition(items.keel, 0.0, 0.5, 0.0);
    scene.setRotation(items.keel, kPi / 6.0, 0.0, 0.0);
    buildKeel(scene, items.keel);

    addSailingMotion(scene, items);
    return items;
}

} // namespace KestrelDemo
