// The materials phase: every surface of the scene becomes its material,
// preceded by its detail and reflectance maps, with the flags of its values
// and of its material attributes, and an IFL material when they ask for one.
#include "build/phases.h"
#include "build_fixture.h"

#include "plugins/material_attributes.h"
#include "plugins/material_shader.h"

#include <memory>
#include <ostream>

namespace {

// Has the signature the host expects of a plugin entry point: the untyped handler is filled with
// the shader's callbacks, so the tests run the real attribute code.
int activateMaterialAttributes(void* handler) {
    setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(handler));
    return AFUNC_OK;
}

// The fields of a material that these tests compare, in the order the expected tables list them.
// An index of -1 means that there is no such map.
struct MaterialRow {
    std::string name;
    std::uint32_t flags = 0;
    std::int32_t reflectance = -1;
    std::int32_t detail = -1;
    float detailScale = 1.0f;
    float strength = 0.0f;

    friend bool operator==(const MaterialRow&, const MaterialRow&) = default;
    // Flags print in hexadecimal to match the tables; the stream is set back to decimal for the
    // indices after them.
    friend std::ostream& operator<<(std::ostream& out, const MaterialRow& r) {
        return out << "{\"" << r.name << "\", 0x" << std::hex << r.flags << std::dec << ", reflectance "
                   << r.reflectance << ", detail " << r.detail << ", scale " << r.detailScale << ", strength "
                   << r.strength << "}";
    }
};

// Bump maps have no column in the row, so their absence is checked here for each material.
std::vector<MaterialRow> rowsOf(const KSH::Shape& shape) {
    std::vector<MaterialRow> rows;
    for (const KSH::Material& m : shape.materials) {
        EXPECT_EQ(m.bumpMaterial, -1) << m.name;
        rows.push_back(
            {m.name, m.flags, m.reflectanceMaterial, m.detailMaterial, m.detailScale, m.reflectionStrength});
    }
    return rows;
}

class MaterialPhaseTest : public BuildTest {
protected:
    // The server has to be registered before attach() can apply it to a surface.
    MaterialPhaseTest() { host.registerShader(kMaterialAttributesServer, activateMaterialAttributes); }

    // The phase on its own, so that MaterialSurfaces and the IFL surfaces,
    // which the builder empties or keeps to itself, can be looked at.
    BuildState& runPhase() {
        // Tests call this repeatedly on one fixture while surfaces pile up in the scene, so each
        // run starts with an empty list and a fresh state. References taken from an earlier run
        // dangle after the next one.
        data.MaterialSurfaces.clear();
        m_State = std::make_unique<BuildState>(data, prefs);
        materialPhase(*m_State);
        return *m_State;
    }

    LWSurfaceID addSurface(const std::string& name) { return scene.addSurface(name, "Body.lwo"); }

    // A texture on the channel whose layers have these types; the image
    // layers show the file (none for an empty name).
    void addTexture(LWSurfaceID surface, const char* channel, const std::string& file,
                    std::vector<int> layers = {LWTLT_IMAGE}) {
        LWTextureID texture = scene.addTexture(surface, channel);
        // Image 0 stands for no image. The image layers of one texture share the same image, and
        // layers of other types get none.
        LWImageID image = file.empty() ? 0 : scene.addImage(file);
        for (int type : layers)
            scene.textureLayer(scene.addTextureLayer(texture, type)).image = type == LWTLT_IMAGE ? image : 0;
    }

    // The attributes the shader keeps for a surface, as the artist attaches it.
    CLWESData& attach(LWSurfaceID surface) {
        // Returns the instance the host itself holds in shader slot 0, not a copy, so what a test
        // writes to it before runPhase() is what the phase reads.
        EXPECT_TRUE(host.applySurfaceShader(surface, kMaterialAttributesServer));
        return *static_cast<CLWESData*>(host.surfaceShader(surface, 0)->instance);
    }

    void setValue(LWSurfaceID surface, const char* channel, double value) {
        // A scalar channel is read from the first of the three components.
        scene.surface(surface).floats[channel] = {value, 0.0, 0.0};
    }

    std::unique_ptr<BuildState> m_State;
};

TEST_F(MaterialPhaseTest, MapsComeBeforeTheirSurfaceMaterialInEveryCombination) {
    LWSurfaceID plain = addSurface("Plain");
    LWSurfaceID detailed = addSurface("Detailed");
    addTexture(detailed, "BaseColor", "maps/wood.tga");
    addTexture(detailed, "Diffuse", "maps/grain.tga");
    LWSurfaceID shiny = addSurface("Shiny");
    addTexture(shiny, "Reflectivity", "maps/chrome.png");
    setValue(shiny, "Reflectivity", 0.5);
    LWSurfaceID both = addSurface("Both");
    addTexture(both, "BaseColor", "maps/hull.png");
    addTexture(both, "Diffuse", "maps/rivets.tga");
    addTexture(both, "Reflectivity", "maps/sky.tga"); // a map, but no reflectivity

    BuildState& state = runPhase();
    // Row numbers are what the index columns refer to. "wood" is row 2, with its detail map
    // "grain" in row 1 and, having no reflectance map, itself as reflectance. "chrome" in row 3
    // serves the unnamed material in row 4. For "Both" the detail map comes first (5), then the
    // reflectance map (6), then "hull" (7). A reflectivity above 0 takes 0x40 out of the surface's
    // flags; "hull" has a map but a value of 0, so it keeps 0x43 and strength 0.
    EXPECT_EQ(rowsOf(state.shape), (std::vector<MaterialRow>{
                                       {"Unnamed", 0x43, 0, -1, 1.0f, 0.0f},
                                       {"grain", 0x03, -1, -1, 1.0f, 0.0f},
                                       {"wood", 0x43, 2, 1, 1.0f, 0.0f},
                                       {"chrome", 0x80000003, 3, -1, 1.0f, 0.5f},
                                       {"Unnamed", 0x03, 3, -1, 1.0f, 0.5f},
                                       {"rivets", 0x03, -1, -1, 1.0f, 0.0f},
                                       {"sky", 0x80000003, 6, -1, 1.0f, 0.0f},
                                       {"hull", 0x43, 6, 5, 1.0f, 0.0f},
                                   }));
    // Runs parallel to the materials: a 0 marks a row made for a map, so a surface's position in
    // the list is the index of its material.
    EXPECT_EQ(data.MaterialSurfaces, (std::vector<LWSurfaceID>{plain, 0, detailed, 0, shiny, 0, 0, both}));
    EXPECT_TRUE(state.shape.iflMaterials.empty());
    EXPECT_TRUE(state.iflSurfaces.empty());

    // Each polygon takes the material of its own surface, never a map.
    LWItemID body = scene.addObject("Body", "Body.lwo");
    for (const char* surface : {"Plain", "Detailed", "Shiny", "Both"}) {
        LWPntID a = scene.addPoint(body, 0, 0, 0);
        LWPntID b = scene.addPoint(body, 1, 0, 0);
        LWPntID c = scene.addPoint(body, 0, 1, 0);
        scene.addPolygon(body, {a, b, c}, surface);
    }
    exportAs(body, kExportMeshOrNode);
    KSH::Shape shape = build();
    EXPECT_TRUE(monitorShows("Building materials"));
    ASSERT_EQ(shape.meshes.size(), 1u);
    std::vector<std::uint32_t> types;
    for (const KSH::Primitive& p : shape.meshes[0].primitives)
        types.push_back(p.type);
    // The low bits carry the material index. 0, 2, 4 and 7 are the surfaces' own rows; 1, 3, 5 and
    // 6 are maps and do not appear.
    EXPECT_EQ(types, (std::vector<std::uint32_t>{0x60000000, 0x60000002, 0x60000004, 0x60000007}));
    // The full build must arrive at the same materials as the phase run alone.
    EXPECT_EQ(rowsOf(shape), rowsOf(state.shape));
}

TEST_F(MaterialPhaseTest, BaseNamesFromEveryKindOfPath) {
    const std::string longName(300, 'x');
    // The name starts after the last slash, backslash or colon and ends before the last dot that
    // follows it, cut to 255 characters. So "a/b:c.d" gives "c", the dot in the folder "v1.2" does
    // not matter, and ".hidden" gives an empty name rather than "Unnamed".
    const struct {
        std::string file;
        std::string name;
    } cases[] = {
        {"D:\\maps\\wood.tga", "wood"},
        {"crate.tar.gz", "crate.tar"},
        {".hidden", ""},
        {"maps/.hidden", ""},
        {"a/b:c.d", "c"},
        {"C:rock.bmp", "rock"},
        {"/textures/v1.2/hull", "hull"},
        {"noext", "noext"},
        {"maps/", ""},
        {"trailing.", "trailing"},
        {"wood.png", "wood"}, // the same name as the first: a second material of that name
        {longName + ".tga", longName.substr(0, 255)},
    };
    // Only the base colour gets a texture, so each surface makes exactly one material and material
    // i belongs to case i.
    for (const auto& c : cases)
        addTexture(addSurface("S"), "BaseColor", c.file);

    const KSH::Shape& shape = runPhase().shape;
    ASSERT_EQ(shape.materials.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shape.materials[i].name, cases[i].name) << cases[i].file;
}

// Only the layer at the front decides: an image further down does not stand in for a procedural or
// gradient layer above it.
TEST_F(MaterialPhaseTest, OnlyAFirstImageLayerWithAnImageCounts) {
    const struct {
        const char* what;
        std::vector<int> layers;
        bool hasImage;
        bool counts;
    } cases[] = {
        {"image layer", {LWTLT_IMAGE}, true, true},
        {"image layer over a procedural one", {LWTLT_IMAGE, LWTLT_PROCEDURAL}, true, true},
        {"procedural first", {LWTLT_PROCEDURAL, LWTLT_IMAGE}, true, false},
        {"gradient first", {LWTLT_GRADIENT, LWTLT_IMAGE}, true, false},
        {"image layer without an image", {LWTLT_IMAGE}, false, false},
        {"texture without layers", {}, true, false},
    };
    for (const auto& c : cases) {
        LWSurfaceID surface = addSurface("S");
        for (const char* channel : {"BaseColor", "Diffuse", "Reflectivity"})
            addTexture(surface, channel, c.hasImage ? "maps/wood.tga" : "", c.layers);
        // Surfaces of earlier cases are still in the scene and are built again, which is why the
        // checks count back from the last material instead of using fixed indices.
        const KSH::Shape& shape = runPhase().shape;
        // The surface's own material comes last, after its maps.
        const KSH::Material& material = shape.materials.back();
        const auto own = static_cast<std::int32_t>(shape.materials.size()) - 1;
        EXPECT_EQ(material.name, c.counts ? "wood" : "Unnamed") << c.what;
        // A texture that counts adds two maps ahead of the surface. The first case makes materials
        // 0 to 2: own is 2, detail 0, reflectance 1. The third case adds only its own material,
        // number 6, which has no detail map and names itself as reflectance.
        EXPECT_EQ(material.detailMaterial, c.counts ? own - 2 : -1) << c.what;
        EXPECT_EQ(material.reflectanceMaterial, c.counts ? own - 1 : own) << c.what;
    }

    // An image the host's image list does not know is no image either.
    LWSurfaceID stale = addSurface("Stale");
    LWTextureID texture = scene.addTexture(stale, "BaseColor");
    // The id is written straight into the layer because addTexture() would register an image for
    // it.
    scene.textureLayer(scene.addTextureLayer(texture, LWTLT_IMAGE)).image = 0xFFFFFF;
    EXPECT_EQ(runPhase().shape.materials.back().name, "Unnamed");
}

// Each row differs from the default 0x43 by the bits of its options. The last one adds up as 0x43
// without 0x40 for reflectivity, plus 0x04 transparent, 0x08 additive, 0x20 luminous, 0x180 for
// the two mip map options and 0x08000000 for IFL, which gives 0x080001AF.
TEST_F(MaterialPhaseTest, FlagsFromAttributesAndSurfaceValues) {
    const struct {
        const char* what;
        bool attributes;
        std::int32_t transparencyType, noMipMaps, noMipMapBorders, isIFL;
        double luminosity, transparency, reflectivity;
        std::uint32_t flags;
    } cases[] = {
        {"defaults, no attributes", false, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0x43},
        {"default attributes", true, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0x43},
        {"luminous", false, 0, 0, 0, 0, 0.2, 0.0, 0.0, 0x63},
        {"transparent", false, 0, 0, 0, 0, 0.0, 0.5, 0.0, 0x47},
        {"reflective", false, 0, 0, 0, 0, 0.0, 0.0, 0.3, 0x03},
        {"values below 0", false, 0, 0, 0, 0, -1.0, -0.5, -0.2, 0x43},
        {"additive", true, 1, 0, 0, 0, 0.0, 0.0, 0.0, 0x4B},
        {"subtractive and transparent", true, 2, 0, 0, 0, 0.0, 0.5, 0.0, 0x57},
        {"no mip maps, no borders", true, 0, 1, 1, 0, 0.0, 0.0, 0.0, 0x1C3},
        {"ifl", true, 0, 0, 0, 1, 0.0, 0.0, 0.0, 0x08000043},
        {"everything", true, 1, 1, 1, 1, 1.0, 0.25, 0.75, 0x080001AF},
    };
    std::vector<LWSurfaceID> surfaces;
    for (const auto& c : cases) {
        LWSurfaceID surface = addSurface(c.what);
        surfaces.push_back(surface);
        setValue(surface, "Luminosity", c.luminosity);
        setValue(surface, "Transparency", c.transparency);
        setValue(surface, "Reflectivity", c.reflectivity);
        // Rows without attributes leave the shader off altogether; the first two rows show that a
        // missing shader and one with default attributes give the same flags.
        if (!c.attributes)
            continue;
        CLWESData& d = attach(surface);
        d.TransparencyType = c.transparencyType;
        d.NoMipMaps = c.noMipMaps;
        d.NoMipMapBorders = c.noMipMapBorders;
        d.IsIFL = c.isIFL;
    }
    // A shader copied onto another surface gives that surface the options.
    LWSurfaceID copied = addSurface("copied");
    // The target first gets attributes of its own in slot 0, so the copy has something to replace.
    attach(copied);
    ASSERT_TRUE(host.copySurfaceShader(copied, 0, surfaces.back(), 0));

    const KSH::Shape& shape = runPhase().shape;
    // No surface here has a texture, so no map rows come in between: one material per case, in
    // order, and one for the copy.
    ASSERT_EQ(shape.materials.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(shape.materials[i].flags, cases[i].flags) << cases[i].what;
        // Negative reflectivity counts as 0, so the row with -0.2 expects a strength of 0.
        EXPECT_FLOAT_EQ(shape.materials[i].reflectionStrength,
                        cases[i].reflectivity > 0 ? static_cast<float>(cases[i].reflectivity) : 0.0f)
            << cases[i].what;
        EXPECT_EQ(shape.materials[i].detailScale, 1.0f) << cases[i].what;
    }
    // The options come over with the shader but the surface values do not: 0x43 plus additive,
    // both mip map options and IFL, without the luminous and transparent bits, and with 0x40 still
    // there because this surface has no reflectivity.
    EXPECT_EQ(shape.materials.back().flags, 0x080001CBu);
}

// The scale goes to the surface's material and the environment choice to the map's flags. Without
// attributes the map gets 0x03, the same as when environment mapped; switching that off adds 0x40.
// A scale set on a surface that has no detail map is ignored, so 4.0 still gives 1.0.
TEST_F(MaterialPhaseTest, TheDetailMapTakesScaleAndEnvironmentFlagFromTheAttributes) {
    const struct {
        const char* what;
        bool attributes;
        std::int32_t environmentMapped;
        float scale;
        bool detailMap;
        std::uint32_t detailFlags;
        float detailScale;
    } cases[] = {
        {"no attributes", false, 0, 1.0f, true, 0x03, 1.0f},
        {"not environment mapped", true, 0, 2.5f, true, 0x43, 2.5f},
        {"environment mapped", true, 1, 0.5f, true, 0x03, 0.5f},
        {"attributes without a detail map", true, 0, 4.0f, false, 0, 1.0f},
    };
    for (const auto& c : cases) {
        LWSurfaceID surface = addSurface(c.what);
        if (c.detailMap)
            addTexture(surface, "Diffuse", "maps/grain.tga");
        if (c.attributes) {
            CLWESData& d = attach(surface);
            d.DetailEnvironmentMapped = c.environmentMapped;
            d.DetailScale = c.scale;
        }
        const KSH::Shape& shape = runPhase().shape;
        const KSH::Material& material = shape.materials.back();
        EXPECT_EQ(material.detailScale, c.detailScale) << c.what;
        // Has to stop the test on a mismatch, since the index is used to look up the map just
        // below.
        ASSERT_EQ(material.detailMaterial >= 0, c.detailMap) << c.what;
        if (c.detailMap) {
            const KSH::Material& detail = shape.materials[static_cast<std::size_t>(material.detailMaterial)];
            EXPECT_EQ(detail.flags, c.detailFlags) << c.what;
            EXPECT_EQ(detail.detailScale, 1.0f) << c.what;
            // The surface's own bits stay its own.
            EXPECT_EQ(material.flags, 0x43u) << c.what;
        }
    }
}

// The materials come out as 0 sparks, 1 fire01, 2 the unnamed one of "Plain" and 3 that of
// "Water". The IFL entries must therefore point at 1 and 3: at the surface's own material, not at
// the detail map made before it.
TEST_F(MaterialPhaseTest, IflMaterialsNameTheSurfaceMaterialAndKeepTheirSurface) {
    LWSurfaceID fire = addSurface("Fire");
    addTexture(fire, "BaseColor", "maps/fire01.tga");
    addTexture(fire, "Diffuse", "maps/sparks.tga");
    attach(fire).IsIFL = 1;
    addSurface("Plain");
    LWSurfaceID water = addSurface("Water");
    attach(water).IsIFL = 1;

    BuildState& state = runPhase();
    const KSH::Shape& shape = state.shape;
    ASSERT_EQ(shape.materials.size(), 4u); // sparks, fire01, Unnamed, Unnamed
    ASSERT_EQ(shape.iflMaterials.size(), 2u);
    const struct {
        const char* name;
        std::int32_t material;
    } expected[] = {{"fire01.ifl", 1}, {"Unnamed.ifl", 3}};
    for (std::size_t i = 0; i < 2; ++i) {
        const KSH::IflMaterial& ifl = shape.iflMaterials[i];
        // The entry holds an index into the shape's name table; the name is the material's name
        // with ".ifl" added, even for an unnamed material.
        EXPECT_EQ(shape.names[ifl.nameIndex], expected[i].name);
        EXPECT_EQ(ifl.materialIndex, expected[i].material);
        EXPECT_TRUE(shape.materials[static_cast<std::size_t>(ifl.materialIndex)].flags & kMaterialIFL);
        EXPECT_EQ(ifl.reserved1, 0);
        EXPECT_EQ(ifl.reserved2, 0);
        EXPECT_EQ(ifl.reserved3, 0);
    }
    // Parallel to iflMaterials, in the same order; "Plain" did not ask for one and leaves no gap.
    EXPECT_EQ(state.iflSurfaces, (std::vector<LWSurfaceID>{fire, water}));
}

// The surface has a texture and asks for an IFL material, so the empty lists can only come from
// the switch.
TEST_F(MaterialPhaseTest, WithMaterialsOffNothingIsMadeAndNoPrimitiveHasAMaterial) {
    LWSurfaceID skin = addSurface("Skin");
    addTexture(skin, "BaseColor", "maps/skin.tga");
    attach(skin).IsIFL = 1;
    exportAs(addTriangle("Body", {0, 0, 0, 1, 0, 0, 0, 1, 0}, "Skin"), kExportMeshOrNode);
    data.ExportMaterials = 0;

    KSH::Shape shape = build();
    EXPECT_TRUE(monitorShows("Materials not exported"));
    EXPECT_FALSE(monitorShows("Building materials"));
    EXPECT_TRUE(shape.materials.empty());
    EXPECT_TRUE(shape.iflMaterials.empty());
    ASSERT_EQ(shape.meshes.size(), 1u);
    ASSERT_EQ(shape.meshes[0].primitives.size(), 1u);
    // The first test sees 0x60000000 plus the index on primitives that have a material; here
    // 0x10000000 is set as well and the index bits stay 0.
    EXPECT_EQ(shape.meshes[0].primitives[0].type, 0x70000000u);
}

} // namespace
