/*
 * Checks the instances that hold a surface's material attributes: the registry that lists them,
 * the lookups by surface and by IFL switch, the flag bits worked out from their settings, and the
 * keys that identify them. Instances come either from applying the shader to a surface through the
 * host or from constructing CLWESData directly. Both the registry and the keys depend on which
 * instances are alive, so creation order and lifetime matter in these tests. The key tests also
 * share a settable clock, g_keyClockNow, which has to be set before an instance is constructed.
 */
#include "plugins_fixture.h"

#include "headless/state.h"
#include "settings/sequence_info.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using MaterialAttributesTest = MaterialShaderTest;

// Reads the registry by count and index, as its users do, so a gap would show up as a null entry.
std::vector<const CLWESData*> registered() {
    std::vector<const CLWESData*> out;
    for (int i = 0; i < materialAttributesCount(); ++i)
        out.push_back(materialAttributesAt(i));
    return out;
}

TEST_F(MaterialAttributesTest, RegistryKeepsCreationOrderAndForgetsRemovedInstances) {
    ASSERT_EQ(materialAttributesCount(), 0);
    LWSurfaceID a = shadedSurface("A");
    LWSurfaceID b = shadedSurface("B");
    LWSurfaceID c = shadedSurface("C");
    EXPECT_EQ(registered(), (std::vector<const CLWESData*>{&attributes(a), &attributes(b), &attributes(c)}));
    EXPECT_EQ(materialAttributesAt(-1), nullptr);
    EXPECT_EQ(materialAttributesAt(3), nullptr);

    // Removal closes the gap: C moves from index 2 to 1, and index 2 is then past the end.
    ASSERT_TRUE(host.removeSurfaceShader(b, 0));
    EXPECT_EQ(registered(), (std::vector<const CLWESData*>{&attributes(a), &attributes(c)}));
    EXPECT_EQ(materialAttributesAt(2), nullptr);
}

// Works without the fixture so that the host can be destroyed inside the test; the count is read
// only after the block has ended.
TEST(MaterialAttributesHost, DestroyingTheHostDestroysItsInstances) {
    {
        headless::Host host;
        const kestrel_test::ModuleSession module;
        host.registerShader(kMaterialAttributesServer, activateMaterialAttributes);
        for (const char* name : {"A", "B"})
            ASSERT_TRUE(
                host.applySurfaceShader(host.scene().addSurface(name, ""), kMaterialAttributesServer));
        EXPECT_EQ(materialAttributesCount(), 2);
    }
    EXPECT_EQ(materialAttributesCount(), 0);
}

TEST_F(MaterialAttributesTest, EachSurfaceFindsItsOwnInstance) {
    LWSurfaceID a = shadedSurface("A");
    LWSurfaceID b = shadedSurface("B");
    LWSurfaceID plain = scene.addSurface("Plain", "objects/box.lwo");
    EXPECT_EQ(attributesOfSurface(a), &attributes(a));
    EXPECT_EQ(attributesOfSurface(b), &attributes(b));
    EXPECT_EQ(attributesOfSurface(plain), nullptr);
    EXPECT_EQ(attributesOfSurface(0), nullptr);

    // A second application is found only once the first is gone.
    ASSERT_TRUE(host.applySurfaceShader(a, kMaterialAttributesServer));
    EXPECT_EQ(attributesOfSurface(a), &attributes(a, 0));
    // Fetched before the removal, because the second application moves to index 0 once the first
    // is gone.
    const CLWESData* second = &attributes(a, 1);
    ASSERT_TRUE(host.removeSurfaceShader(a, 0));
    EXPECT_EQ(attributesOfSurface(a), second);
    ASSERT_TRUE(host.removeSurfaceShader(a, 0));
    EXPECT_EQ(attributesOfSurface(a), nullptr);
}

TEST_F(MaterialAttributesTest, IflInstancesAreThoseWithTheSwitchAtOne) {
    EXPECT_EQ(iflMaterialAttributesCount(), 0);
    EXPECT_EQ(iflMaterialAttributesAt(0), nullptr);
    std::vector<const CLWESData*> instances;
    // Only the exact value 1 counts, so 2 is left out like 0. The index runs over the matching
    // instances alone, which makes the third instance created number 1.
    for (std::int32_t isIfl : {1, 0, 1, 2}) {
        CLWESData& d = attributes(shadedSurface("S"));
        d.IsIFL = isIfl;
        instances.push_back(&d);
    }
    EXPECT_EQ(iflMaterialAttributesCount(), 2);
    EXPECT_EQ(iflMaterialAttributesAt(0), instances[0]);
    EXPECT_EQ(iflMaterialAttributesAt(1), instances[2]);
    EXPECT_EQ(iflMaterialAttributesAt(2), nullptr);
    EXPECT_EQ(iflMaterialAttributesAt(-1), nullptr);
}

TEST_F(MaterialAttributesTest, FlagBits) {
    struct Case {
        const char* name;
        std::function<void(CLWESData&)> set;
        std::uint32_t flags;
        std::uint32_t detailFlags;
    };
    // The detail flag 0x40 is on by default and goes off with environment mapping; the other
    // settings leave it alone.
    const Case cases[] = {
        {"defaults", [](CLWESData&) {}, 0, 0x40},
        {"additive", [](CLWESData& d) { d.TransparencyType = 1; }, 0x08, 0x40},
        {"subtractive", [](CLWESData& d) { d.TransparencyType = 2; }, 0x10, 0x40},
        {"unknown transparency", [](CLWESData& d) { d.TransparencyType = 3; }, 0, 0x40},
        {"no mip maps", [](CLWESData& d) { d.NoMipMaps = 1; }, 0x80, 0x40},
        {"no mip map borders", [](CLWESData& d) { d.NoMipMapBorders = 1; }, 0x100, 0x40},
        {"ifl", [](CLWESData& d) { d.IsIFL = 1; }, 0x8000000, 0x40},
        {"switches other than 1", [](CLWESData& d) { d.NoMipMaps = d.NoMipMapBorders = d.IsIFL = 2; }, 0,
         0x40},
        {"environment mapped detail", [](CLWESData& d) { d.DetailEnvironmentMapped = 1; }, 0, 0},
        {"everything",
         [](CLWESData& d) {
             // The bits add up: 0x08 for additive, 0x80, 0x100 and 0x8000000 give 0x8000188. The
             // detail scale adds none.
             d.TransparencyType = 1;
             d.NoMipMaps = d.NoMipMapBorders = d.IsIFL = 1;
             d.DetailScale = 4.0f;
         },
         0x8000188, 0x40},
    };
    for (const Case& c : cases) {
        CLWESData d(1);
        c.set(d);
        EXPECT_EQ(d.flagBits(), c.flags) << c.name;
        EXPECT_EQ(d.detailFlagBits(), c.detailFlags) << c.name;
    }
}

// --- keys --------------------------------------------------------------------

TEST_F(MaterialAttributesTest, NewKeyIsTheSystemIdAndTheLow32BitsOfTheTime) {
    // The time is cut to 32 bits and read as signed: 0x123456789 keeps 0x23456789, and 0xFFFFFFFF
    // becomes -1.
    const struct {
        std::int64_t now;
        std::int32_t seconds;
    } cases[] = {
        {1'700'000'000, 1'700'000'000},
        {0x1'2345'6789, 0x2345'6789},
        {0xFFFF'FFFF, -1},
        {0x8000'0000, INT32_MIN},
        {0, 0},
    };
    for (const auto& c : cases) {
        // The key is made in the constructor, so the clock is set first. Each instance dies at the
        // end of its round and cannot push the next key up.
        g_keyClockNow = c.now;
        CLWESData d(1);
        EXPECT_EQ(d.MaterialKey, (MaterialKey{0x00012345, c.seconds})) << c.now;
    }

    host.setSystemId(0x00054321);
    // The services are acquired afresh after the host's ID changes, and the next instance has to
    // carry the new ID.
    resetHostServices();
    acquireHostServices(headless::Host::global());
    CLWESData d(1);
    EXPECT_EQ(d.MaterialKey.SystemID, 0x00054321);
}

TEST_F(MaterialAttributesTest, InstancesMadeInOneSecondGetKeysOfTheirOwn) {
    const std::int64_t t = g_keyClockNow;
    // Held by pointer so that it can be destroyed midway, which gives up its key while the others
    // live on.
    auto a = std::make_unique<CLWESData>(1);
    CLWESData b(2);
    CLWESData c(3);
    EXPECT_EQ(a->MaterialKey, createdKey(t));
    EXPECT_EQ(b.MaterialKey, createdKey(t + 1));
    EXPECT_EQ(c.MaterialKey, createdKey(t + 2));

    // A sequence that animates one of them animates only that one.
    SequenceInfo seq;
    addIflMaterial(seq, b.MaterialKey);
    EXPECT_FALSE(hasIflMaterial(seq, a->MaterialKey));
    EXPECT_TRUE(hasIflMaterial(seq, b.MaterialKey));
    EXPECT_FALSE(hasIflMaterial(seq, c.MaterialKey));

    // Later seconds still skip the keys taken; a key given up is free again.
    g_keyClockNow = t + 1;
    // The clock says t + 1, but b holds t + 1 and c holds t + 2, so the first free key is t + 3.
    CLWESData d(4);
    EXPECT_EQ(d.MaterialKey, createdKey(t + 3));
    a.reset();
    g_keyClockNow = t;
    CLWESData e(5);
    EXPECT_EQ(e.MaterialKey, createdKey(t));
}

TEST_F(MaterialAttributesTest, RaisedKeysWrapWithTheTime) {
    g_keyClockNow = 0xFFFF'FFFF;
    CLWESData a(1);
    // The second instance finds -1 taken; one more wraps to 0 instead of overflowing.
    CLWESData b(2);
    EXPECT_EQ(a.MaterialKey.CreationTime, -1);
    EXPECT_EQ(b.MaterialKey.CreationTime, 0);
}

TEST_F(MaterialAttributesTest, KeysOfOtherSystemsDoNotCollide) {
    CLWESData a(1);
    // The creation time stays the same and only the system differs, so the next key need not be
    // raised: a clash takes both parts.
    a.MaterialKey.SystemID = 0x00099999;
    CLWESData b(2);
    EXPECT_EQ(b.MaterialKey, createdKey(g_keyClockNow));
}

TEST_F(MaterialAttributesTest, LoadedKeysAreKeptAsStored) {
    CLWESData a(1);
    CLWESData b(2);
    headless::SaveStream out(headless::Encoding::Binary);
    out.i4({3, a.MaterialKey.SystemID, a.MaterialKey.CreationTime, 0, 0, 0, 0});
    headless::LoadStream in(headless::Encoding::Binary, out.bytes());
    // Loading gives b the key a already has. Keys are made distinct only on creation; a stored one
    // is not raised, so references to it saved elsewhere still match.
    b.load(*in.state());
    EXPECT_EQ(b.MaterialKey, a.MaterialKey);
}

} // namespace
