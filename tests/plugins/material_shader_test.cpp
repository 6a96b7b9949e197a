/*
 * Checks the material attributes shader in process: how an instance is created, rendered with,
 * copied, saved and loaded. The fixture registers the shader's callbacks with a headless host; the
 * tests reach them through that host, or call them directly where null arguments are wanted.
 * Results are read from the CLWESData behind a surface and compared as one AttributeValues, which
 * leaves out the Surface field, so that is checked apart. The scene data tests run once per
 * encoding, building streams with SaveStream and reading them back with LoadStream.
 */
#include "plugins_fixture.h"

#include "headless/state.h"

#include <string>
#include <vector>

namespace {

using headless::Encoding;
using headless::LoadStream;
using headless::SaveStream;

TEST_F(MaterialShaderTest, CreateGivesDefaultsANewKeyAndTheSurface) {
    LWSurfaceID surface = shadedSurface("Wood");
    const CLWESData& d = attributes(surface);
    // The fixture's clock stands still, so the creation time in the key is known exactly.
    EXPECT_EQ(valuesOf(d), (AttributeValues{createdKey(g_keyClockNow), 0, 0, 0, 0, 1.0f, 0}));
    EXPECT_EQ(d.Surface, surface);

    const headless::ShaderInstance& shader = *host.surfaceShader(surface, 0);
    EXPECT_STREQ(shader.handler.describe(shader.instance), "KSH Exporter Material Attributes");
    EXPECT_TRUE(host.messages().empty());
}

// The host drives a shader through its render callbacks too: the attributes
// answer them all, ask nothing of the renderer and change no spot.
TEST_F(MaterialShaderTest, TheRenderCallbacksAnswerAndChangeNothing) {
    LWSurfaceID surface = shadedSurface("Wood");
    CLWESData& d = attributes(surface);
    // Two values away from their defaults, so that a callback which reset the instance would show
    // in the comparison.
    d.IsIFL = 1;
    d.DetailScale = 0.25f;
    const AttributeValues before = valuesOf(d);
    const headless::ShaderInstance& shader = *host.surfaceShader(surface, 0);
    const LWShaderHandler& h = shader.handler;
    // These are assertions because the calls below go through the same pointers.
    ASSERT_NE(h.init, nullptr);
    ASSERT_NE(h.newTime, nullptr);
    ASSERT_NE(h.evaluate, nullptr);
    ASSERT_NE(h.cleanup, nullptr);
    ASSERT_NE(h.flags, nullptr);
    for (int mode : {0, 1})
        EXPECT_EQ(h.init(shader.instance, mode), nullptr);
    EXPECT_EQ(h.newTime(shader.instance, 12, 0.5), nullptr);
    h.evaluate(shader.instance, nullptr);
    EXPECT_EQ(h.flags(shader.instance), 0u);
    h.cleanup(shader.instance);
    // The instance is read after cleanup, so cleanup may end a render but must not free the
    // instance.
    EXPECT_EQ(valuesOf(d), before);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(MaterialShaderTest, CopyTakesTheOptionsAndKeepsTheKeyAndSurface) {
    LWSurfaceID from = shadedSurface("From");
    LWSurfaceID to = shadedSurface("To");
    CLWESData& source = attributes(from);
    // Each option gets a value other than its default, so one that the copy left out would show in
    // the target.
    source.TransparencyType = 2;
    source.NoMipMaps = 1;
    source.NoMipMapBorders = 1;
    source.IsIFL = 1;
    source.DetailScale = 0.5f;
    source.DetailEnvironmentMapped = 1;
    const AttributeValues sourceValues = valuesOf(source);
    // Taken by value before the copy, so the expectation cannot change along with the target.
    const MaterialKey targetKey = attributes(to).MaterialKey;

    ASSERT_TRUE(host.copySurfaceShader(to, 0, from, 0));
    const CLWESData& target = attributes(to);
    EXPECT_EQ(valuesOf(target), (AttributeValues{targetKey, 2, 1, 1, 1, 0.5f, 1}));
    EXPECT_EQ(target.Surface, to);
    EXPECT_EQ(valuesOf(source), sourceValues);
    // Compares addresses: after the copy each surface must still lead to its own instance, not to
    // the other's.
    EXPECT_EQ(attributesOfSurface(from), &source);
    EXPECT_EQ(attributesOfSurface(to), &target);
    // The source had its IFL switch set above and the target received it with the copy, which
    // makes two.
    EXPECT_EQ(iflMaterialAttributesCount(), 2);
}

TEST_F(MaterialShaderTest, CallbacksIgnoreMissingInstancesAndStates) {
    CLWESData d(1);
    // Not the default 0, so the last check would notice a call that reset the instance.
    d.IsIFL = 1;
    SaveStream out(Encoding::Binary);
    LoadStream in(Encoding::Binary, "");
    EXPECT_EQ(materialAttributesCopy(nullptr, &d), nullptr);
    EXPECT_EQ(materialAttributesCopy(&d, nullptr), nullptr);
    EXPECT_EQ(materialAttributesSave(nullptr, out.state()), nullptr);
    EXPECT_EQ(materialAttributesSave(&d, nullptr), nullptr);
    EXPECT_EQ(materialAttributesLoad(nullptr, in.state()), nullptr);
    EXPECT_EQ(materialAttributesLoad(&d, nullptr), nullptr);
    // There is no result to compare: the call only has to return.
    materialAttributesDestroy(nullptr);
    EXPECT_EQ(out.bytes(), "");
    EXPECT_EQ(d.IsIFL, 1);
}

// --- scene data ------------------------------------------------------------

class MaterialShaderDataTest : public MaterialShaderTest, public ::testing::WithParamInterface<Encoding> {};

// gtest appends these names to the test names, so a failure tells which encoding it came from.
INSTANTIATE_TEST_SUITE_P(Encodings, MaterialShaderDataTest,
                         ::testing::Values(Encoding::Text, Encoding::Binary),
                         [](const auto& info) { return info.param == Encoding::Text ? "Text" : "Binary"; });

TEST_P(MaterialShaderDataTest, SaveWritesVersion4AndLoadGivesItBack) {
    LWSurfaceID saved = shadedSurface("Saved");
    CLWESData& d = attributes(saved);
    // A negative number and the largest 32-bit one show that sign and full width survive both
    // encodings.
    d.MaterialKey = {-7, 0x7FFFFFFF};
    d.TransparencyType = 1;
    d.NoMipMaps = 1;
    d.NoMipMapBorders = 0;
    d.IsIFL = 1;
    // 0.375 is 3/8, which a float holds exactly, so it can be compared with plain equality after
    // the round trip.
    d.DetailScale = 0.375f;
    d.DetailEnvironmentMapped = 1;
    // Copied here because the instance d refers to is removed before the values are needed again.
    const AttributeValues values = valuesOf(d);
    SaveStream out(GetParam());
    ASSERT_TRUE(host.saveSurfaceShader(saved, 0, out.state()));

    {
        // Reads the raw stream, which pins the order: version, the two key numbers, transparency,
        // mipmaps, mipmap borders, IFL switch, then detail scale and environment switch.
        LoadStream in(GetParam(), out.bytes());
        std::vector<std::int32_t> ints(7);
        float scale = 0.0f;
        std::int32_t environment = 0;
        for (std::int32_t& v : ints)
            ASSERT_EQ(in.readI4(&v, 1), 1);
        ASSERT_EQ(in.readFP(&scale, 1), 1);
        ASSERT_EQ(in.readI4(&environment, 1), 1);
        EXPECT_EQ(ints, (std::vector<std::int32_t>{4, -7, 0x7FFFFFFF, 1, 1, 0, 1}));
        EXPECT_EQ(scale, 0.375f);
        EXPECT_EQ(environment, 1);
        // A count of 0 shows that nothing follows the last value.
        EXPECT_EQ(in.readI4(&environment, 1), 0);
    }

    // As the host reloads the scene: the old instance is gone, a new one is
    // created for the surface and then reads its data.
    ASSERT_TRUE(host.removeSurfaceShader(saved, 0));
    LWSurfaceID loaded = shadedSurface("Loaded");
    LoadStream in(GetParam(), out.bytes());
    ASSERT_TRUE(host.loadSurfaceShader(loaded, 0, in.state()));
    // The saved key must replace the one that "Loaded" was given at its creation.
    EXPECT_EQ(valuesOf(attributes(loaded)), values);
    EXPECT_EQ(attributes(loaded).Surface, loaded);
    EXPECT_TRUE(host.messages().empty());
}

// One stored value: an I4, or an FP when `isFloat`.
struct Stored {
    bool isFloat = false;
    std::int32_t i = 0;
    float f = 0.0f;
    // Both constructors are implicit so that a braced list can mix kinds: in {4, 7, 8, 1, 1, 1, 1,
    // 0.25f, 1} only 0.25f becomes an FP.
    Stored(std::int32_t value) : i(value) {}
    Stored(float value) : isFloat(true), f(value) {}
};

struct LoadCase {
    const char* name;
    std::vector<Stored> stream;
    // True where the stream holds no complete key, either by its version or because it ends too
    // early.
    bool keepsCreatedKey;
    AttributeValues expected; // its key counts unless the created key is kept
};

TEST_P(MaterialShaderDataTest, LoadReadsWhatEachVersionHolds) {
    const AttributeValues defaults;
    // Version 3 as an example: 3 is the version, 7 and -8 the key, 2 the transparency, 1 and 0 the
    // mipmap switches, 1 the IFL switch; the detail values stay at 1.0 and 0. Versions 1 and 2
    // have no key, so transparency follows the version directly.
    const LoadCase cases[] = {
        // The trailing 1 is not read: version 1 has no IFL switch.
        {"version 1", {1, 2, 1, 1, 1}, true, {{}, 2, 1, 1, 0, 1.0f, 0}},
        {"version 2", {2, 1, 0, 1, 1}, true, {{}, 1, 0, 1, 1, 1.0f, 0}},
        {"version 3", {3, 7, -8, 2, 1, 0, 1}, false, {{7, -8}, 2, 1, 0, 1, 1.0f, 0}},
        {"version 4", {4, 7, 8, 1, 1, 1, 1, 0.25f, 1}, false, {{7, 8}, 1, 1, 1, 1, 0.25f, 1}},
        {"newer versions read as 4", {9, 7, 8, 0, 0, 0, 1, 2.5f, 0}, false, {{7, 8}, 0, 0, 0, 1, 2.5f, 0}},
        // Streams that run short keep the defaults from there on.
        {"empty", {}, true, defaults},
        {"only the version", {4}, true, defaults},
        {"half a key", {4, 7}, true, defaults},
        {"up to the ifl switch", {4, 7, 8, 2, 1, 1, 1}, false, {{7, 8}, 2, 1, 1, 1, 1.0f, 0}},
        {"up to the detail scale", {4, 7, 8, 0, 0, 0, 0, 3.0f}, false, {{7, 8}, 0, 0, 0, 0, 3.0f, 0}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveStream out(GetParam());
        for (const Stored& v : c.stream) {
            if (v.isFloat)
                out.fp(v.f);
            else
                out.i4(v.i);
        }
        LWSurfaceID surface = shadedSurface(c.name);
        CLWESData& d = attributes(surface);
        AttributeValues expected = c.expected;
        // Has to happen before the load, while the instance still holds the key from its creation.
        if (c.keepsCreatedKey)
            expected.Key = d.MaterialKey;

        LoadStream in(GetParam(), out.bytes());
        // Loading reports success for the short streams too, even the empty one.
        ASSERT_TRUE(host.loadSurfaceShader(surface, 0, in.state()));
        EXPECT_EQ(valuesOf(d), expected);
        EXPECT_EQ(d.Surface, surface);
    }
}

TEST_P(MaterialShaderDataTest, LoadStopsInsideAValueCutShort) {
    SaveStream out(GetParam());
    out.i4({4, 7, 8, 1, 1, 1, 1});
    out.fp(0.25f);
    out.i4(1);
    std::string bytes = out.bytes();
    // Binary: half of the last value; text: the last line.
    bytes.resize(GetParam() == Encoding::Binary ? bytes.size() - 2 : bytes.rfind('1'));

    LWSurfaceID surface = shadedSurface("Cut");
    LoadStream in(GetParam(), bytes);
    ASSERT_TRUE(host.loadSurfaceShader(surface, 0, in.state()));
    // The cut value is the environment switch: 1 was written, but it stays at its default 0, while
    // the values before it are all kept.
    EXPECT_EQ(valuesOf(attributes(surface)), (AttributeValues{{7, 8}, 1, 1, 1, 1, 0.25f, 0}));
}

} // namespace
