// What the builder refuses to write because the engine could not use it:
// bounds around no vertex, and values that are not finite numbers.
#include "build_fixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using ::testing::HasSubstr;

class ShapeValuesTest : public BuildTest {
public:
    using BuildTest::addTriangle;
    using BuildTest::exportAs;

protected:
    struct Outcome {
        bool built = false;
        std::string line1, line2;
        KSH::Shape shape;
    };

    Outcome tryBuild() {
        refreshObjects(data);
        openProgress("test", 10, 1000, "Starting...");
        CLWShapeBuilder builder(data, prefs);
        Outcome outcome;
        outcome.built = builder.build();
        closeProgress();
        outcome.line1 = builder.refusalLine1();
        outcome.line2 = builder.refusalLine2();
        outcome.shape = builder.shape();
        return outcome;
    }

    // An object all of whose detail levels are null meshes: two levels that
    // name no geometry.
    LWItemID nullMeshObject() {
        LWItemID object = addTriangle("Ghost");
        ObjectInfo& info = exportAs(object, kExportMeshOrNode);
        data.TotalLevelsOfDetail = 1;
        info.DetailObject[0] = 0;
        info.DetailObject[1] = 0;
        return object;
    }
};

TEST_F(ShapeValuesTest, AShapeOfNullMeshesHasZeroBoundsCentreAndRadius) {
    nullMeshObject();
    Outcome out = tryBuild();
    ASSERT_TRUE(out.built) << out.line1;
    ASSERT_EQ(out.shape.objects.size(), 1u);
    EXPECT_EQ(out.shape.bounds, KSH::Box{});
    EXPECT_TRUE(near(out.shape.center, {0, 0, 0}));
    EXPECT_EQ(out.shape.radius, 0.0f);
    EXPECT_EQ(out.shape.cylinderRadius, 0.0f);
}

// A box or cylinder around nothing would be built from an inverted box.
TEST_F(ShapeValuesTest, ABoundingPrimitiveAroundNoVertexIsRefused) {
    nullMeshObject();
    for (std::int32_t type : {kCollisionBoundingBox, kCollisionBoundingCylinder}) {
        data.CollisionType = type;
        Outcome out = tryBuild();
        EXPECT_FALSE(out.built) << type;
        EXPECT_THAT(out.line1,
                    HasSubstr(type == kCollisionBoundingBox ? "bounding box" : "bounding cylinder"));
        EXPECT_THAT(out.line2, HasSubstr("No exported mesh has a vertex"));
    }
    // A shape with a vertex gets its box.
    exportAs(addTriangle("Solid"), kExportMeshOrNode);
    data.CollisionType = kCollisionBoundingBox;
    EXPECT_TRUE(tryBuild().built);
}

struct NonFiniteCase {
    const char* what;
    std::function<void(headless::Scene&, ShapeValuesTest&)> setUp;
    const char* expected; // the start of the message's first line
};

class ShapeValuesRefused : public ShapeValuesTest, public ::testing::WithParamInterface<NonFiniteCase> {};

// A value the engine would compute with must be a number: an infinity or an
// overflow in any of them refuses the whole shape, naming the node or object.
TEST_P(ShapeValuesRefused, NamingWhereTheValueIs) {
    GetParam().setUp(scene, *this);
    Outcome out = tryBuild();
    EXPECT_FALSE(out.built);
    EXPECT_THAT(out.line1, ::testing::StartsWith(GetParam().expected));
    EXPECT_THAT(out.line2, HasSubstr("only finite numbers"));
}

constexpr float kBig = 3e38f;

INSTANTIATE_TEST_SUITE_P(
    Values, ShapeValuesRefused,
    ::testing::Values(
        // Each coordinate fits a float, the distance between them does not.
        NonFiniteCase{
            "extent",
            [](headless::Scene&, ShapeValuesTest& t) {
                t.exportAs(t.addTriangle("Far", {-kBig, 0, 0, kBig, 0, 0, 0, 1, 0}), kExportMeshOrNode);
            },
            "Object Far: its mesh bounds or radius overflow"},
        NonFiniteCase{"node",
                      [](headless::Scene& scene, ShapeValuesTest& t) {
                          LWItemID far = t.addTriangle("Far");
                          scene.setPosition(far, 1e39, 0, 0);
                          t.exportAs(far, kExportMeshOrNode);
                      },
                      "Node Far-node: its rest position is not finite"},
        // Two objects, each sound alone, whose distance from the shape's
        // centre overflows when squared: the one reaching farthest is named.
        NonFiniteCase{"shape",
                      [](headless::Scene&, ShapeValuesTest& t) {
                          t.exportAs(t.addTriangle("East", {2e19f, 0, 0, 2e19f, 1e13f, 0, 2e19f, 0, 1e13f}),
                                     kExportMeshOrNode);
                          t.exportAs(
                              t.addTriangle("West", {-2.1e19f, 0, 0, -2e19f, 1e13f, 0, -2e19f, 0, 1e13f}),
                              kExportMeshOrNode);
                      },
                      "Object West: the shape's bounds, centre or radius overflow"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
