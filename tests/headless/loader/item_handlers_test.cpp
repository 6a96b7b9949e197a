// Custom objects and object replacements applied to items: what a custom
// object draws, the geometry a replacement makes the host read, and the
// instance calls the host makes for the scene file and the user's copies.
#include "headless/host.h"
#include "headless/state.h"

#include <gtest/gtest.h>

namespace {

using headless::Drawn;

// A custom object that draws one of each and writes down its calls.
struct Shape {
    // Static because the handler functions capture nothing. All instances write to the same list,
    // so a test reads the calls in the order they came, whichever item they were for.
    static inline std::vector<std::string> events;
    static inline int seenView = -1;

    static int activate(void* record) {
        auto& h = *static_cast<LWCustomObjHandler*>(record);
        // The instance is nothing but a heap copy of the item's ID, which destroy must delete as
        // the same type.
        h.create = [](void*, LWItemID item, LWError*) -> void* { return new LWItemID(item); };
        h.destroy = [](void* instance) { delete static_cast<LWItemID*>(instance); };
        // Copying overwrites the item ID held by the target, so a later save shows which instance
        // the data came from.
        h.copy = [](void* to, void* from) -> LWError {
            *static_cast<LWItemID*>(to) = *static_cast<LWItemID*>(from);
            return nullptr;
        };
        h.save = [](void* instance, const LWSaveState* state) -> LWError {
            const int32_t item = static_cast<int32_t>(*static_cast<LWItemID*>(instance));
            state->writeI4(state, &item, 1);
            return nullptr;
        };
        // A handler reports failure by returning a message, and a null pointer means success. This
        // one refuses whatever it is given.
        h.load = [](void*, const LWLoadState*) -> LWError { return "Cannot read that"; };
        h.init = [](void*, int mode) -> LWError {
            events.push_back("init " + std::to_string(mode));
            return nullptr;
        };
        h.newTime = [](void*, LWFrame frame, LWTime) -> LWError {
            events.push_back("frame " + std::to_string(frame));
            return nullptr;
        };
        h.cleanup = [](void*) { events.push_back("cleanup"); };
        h.evaluate = [](void*, const LWCustomObjAccess* access) {
            events.push_back("evaluate");
            seenView = access->view;
            const float red[4] = {1, 0, 0, 1};
            const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
            // The point is drawn before setColor and the line after it, so the test can tell the
            // starting colour from a chosen one.
            access->point(access->dispData, a, LWCSYS_WORLD);
            access->setColor(access->dispData, red);
            access->line(access->dispData, a, b, LWCSYS_OBJECT);
            access->text(access->dispData, b, "label", LWJUST_RIGHT, LWCSYS_OBJECT);
        };
        return AFUNC_OK;
    }
};

// A replacement that names the file a test chooses and sees what the host
// says the object shows.
struct Swap {
    // Null makes evaluate name no file, which differs from naming the object's own file.
    static inline const char* next = nullptr;
    static inline std::vector<std::string> seen;

    static int activate(void* record) {
        auto& h = *static_cast<LWObjReplacementHandler*>(record);
        h.evaluate = [](void*, LWObjReplacementAccess* access) {
            // Noted before newFilename is set, so each entry is what the object showed on the way
            // into the call.
            seen.push_back(access->curFilename);
            access->newFilename = next;
        };
        return AFUNC_OK;
    }
};

class ItemHandlersTest : public ::testing::Test {
protected:
    ItemHandlersTest() {
        // The statics outlive a test, so what an earlier test left is dropped before the servers
        // are registered.
        Shape::events.clear();
        Swap::seen.clear();
        Swap::next = nullptr;
        host.registerServer("CustomObjHandler", "Shape", Shape::activate);
        host.registerServer("ObjReplacementHandler", "Swap", Swap::activate);
        host.registerServer("CustomObjHandler", "Refused", [](void*) { return AFUNC_BADVERSION; });
        rock = scene.addObject("Rock", "rock.lwo");
        // Four points set the object's own geometry apart from the two-point replacement by count
        // alone.
        for (int i = 0; i < 4; ++i)
            scene.addPoint(rock, static_cast<float>(i), 0, 0);
        light = scene.addLight("Light");
    }

    // Selects the item, then applies the server to the selection. The && matters: if the selection
    // fails, ApplyServer must not run on whatever was selected before.
    bool apply(LWItemID item, const std::string& server) {
        char select[32];
        std::snprintf(select, sizeof select, "SelectItem %x", item);
        return host.runCommand(select) && host.runCommand("ApplyServer " + server);
    }

    // Reads the geometry as a plug-in would, through the object info service, and checks that the
    // service and the mesh agree on the count. The mesh is released before returning, after its
    // last use.
    int pointsRead(LWItemID object) {
        const auto* objects =
            static_cast<const LWObjectInfo*>(headless::Host::global()(LWSVC_OBJECT_INFO, 0));
        LWMeshInfo* mesh = objects->meshInfo(object, 1);
        const int n = mesh->numPoints(mesh);
        EXPECT_EQ(objects->numPoints(object), n);
        mesh->release(mesh);
        return n;
    }

    headless::Host host;
    headless::Scene& scene = host.scene();
    LWItemID rock = 0, light = 0;
};

TEST_F(ItemHandlersTest, ACustomObjectDrawsThroughTheAccess) {
    ASSERT_TRUE(apply(light, "CustomObjHandler Shape"));
    ASSERT_TRUE(host.runCommand("GoToFrame 12"));
    const std::vector<Drawn> drawn = host.drawCustomObjects(light, LWVIEW_TOP);
    EXPECT_EQ(Shape::seenView, LWVIEW_TOP);
    // One drawing runs the whole cycle: init, newTime with the current frame, evaluate, cleanup.
    // The frame is 12 because of the GoToFrame above.
    EXPECT_EQ(Shape::events, (std::vector<std::string>{"init 0", "frame 12", "evaluate", "cleanup"}));
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].kind, Drawn::Kind::Point);
    EXPECT_EQ(drawn[0].position, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(drawn[0].coordinates, LWCSYS_WORLD);
    // White, because the handler had not yet called setColor when it drew the point.
    EXPECT_EQ(drawn[0].colour, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(drawn[1].kind, Drawn::Kind::Line);
    EXPECT_EQ(drawn[1].end, (std::array<double, 3>{4, 5, 6}));
    EXPECT_EQ(drawn[1].colour, (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(drawn[2].kind, Drawn::Kind::Text);
    EXPECT_EQ(drawn[2].text, "label");
    EXPECT_EQ(drawn[2].justification, LWJUST_RIGHT);
    EXPECT_EQ(drawn[2].coordinates, LWCSYS_OBJECT);
    // The rock has no custom object applied, so there is nothing to draw.
    EXPECT_TRUE(host.drawCustomObjects(rock, LWVIEW_TOP).empty());
}

TEST_F(ItemHandlersTest, TheHostCopiesSavesAndLoadsItemHandlers) {
    ASSERT_TRUE(apply(light, "CustomObjHandler Shape"));
    ASSERT_TRUE(apply(rock, "CustomObjHandler Shape"));
    // The target comes first and the source second. Rock's instance held rock's ID until now and
    // holds light's afterwards, which the save below shows.
    ASSERT_TRUE(host.copyItemServer("CustomObjHandler", rock, 0, light, 0));
    // Rock has one custom object, at index 0, so index 1 is refused. It leaves no message either:
    // the count checked below is 1, for the failed load.
    EXPECT_FALSE(host.copyItemServer("CustomObjHandler", rock, 1, light, 0));
    headless::SaveStream out(headless::Encoding::Text);
    ASSERT_TRUE(host.saveItemServer(rock, "CustomObjHandler", 0, out.state()));
    EXPECT_EQ(out.bytes(), std::to_string(light) + "\n");
    headless::LoadStream in(headless::Encoding::Text, "1\n");
    EXPECT_FALSE(host.loadItemServer(rock, "CustomObjHandler", 0, in.state()));
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].line1, "Cannot read that");
}

TEST_F(ItemHandlersTest, AServerThatCannotBeAppliedIsNot) {
    EXPECT_FALSE(apply(light, "CustomObjHandler Refused"));
    // This refusal adds no message, so the single one checked below belongs to the server whose
    // activation failed.
    EXPECT_FALSE(apply(light, "ObjReplacementHandler Swap")) << "replacements are for objects";
    EXPECT_EQ(host.itemServer(light, "CustomObjHandler", 0), nullptr);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].line1, "The CustomObjHandler \"Refused\" could not be activated: it does "
                                        "not speak this host's version (1).");
}

TEST_F(ItemHandlersTest, AReplacementChoosesTheGeometryTheHostReads) {
    // The geometry is put into the scene under this name, which is what lets a replacement name
    // it. Nothing is registered as missing.lwo.
    headless::Geometry& small = scene.objectFile("small.lwo");
    scene.addPoint(small, 0, 0, 0);
    scene.addPoint(small, 1, 0, 0);
    ASSERT_TRUE(apply(rock, "ObjReplacementHandler Swap"));
    struct Case {
        const char* next;
        int points;
        std::string shows;
    };
    // The order matters, because each case starts from what the one before left showing. The third
    // expects 2 points only because the second switched to small.lwo.
    const Case cases[] = {
        {nullptr, 4, "rock.lwo"},        {"small.lwo", 2, "small.lwo"},
        {nullptr, 2, "small.lwo"},       // nothing named: the object keeps what it shows
        {"missing.lwo", 2, "small.lwo"}, // a file the host cannot read changes nothing
        {"rock.lwo", 4, "rock.lwo"},     // the object's own file again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next ? c.next : "none");
        Swap::next = c.next;
        // Reading the mesh already evaluates the replacement, and evaluateReplacements does so
        // again, so each case adds two entries to Swap::seen.
        EXPECT_EQ(pointsRead(rock), c.points);
        EXPECT_EQ(host.evaluateReplacements(rock), c.shows);
    }
    // Five cases give ten entries. The second case, for example, adds "rock.lwo", shown before the
    // switch, then "small.lwo"; the last adds "small.lwo", then "rock.lwo".
    EXPECT_EQ(Swap::seen,
              (std::vector<std::string>{"rock.lwo", "rock.lwo", "rock.lwo", "small.lwo", "small.lwo",
                                        "small.lwo", "small.lwo", "small.lwo", "small.lwo", "rock.lwo"}));
}

} // namespace
