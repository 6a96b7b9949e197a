/*
 * Gives a test a scene in a headless host, a way to mark its objects for export, and a build whose
 * shape and monitor lines it can compare. A test adds objects, sets their records through
 * exportAs, calls build() and then searches the returned shape with the free functions at the end.
 * Everything works on one data and the module's preferences, so a setting changed between two
 * builds of the same test holds for the later one.
 */
#pragma once

#include "build/shape_builder.h"
#include "headless/host.h"
#include "host/progress.h"
#include "host/services.h"
#include "settings/node_list.h"
#include "settings/object_list.h"
#include "settings/preferences.h"
#include "shape/shape.h"
#include "support/module_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

// A fresh headless host whose services the module has acquired, one save set
// and the module's preferences at their defaults.
class BuildTest : public ::testing::Test {
protected:
    ~BuildTest() override {
        // A test may end while it still holds the node list. This body runs before the members are
        // destroyed, so data and the host still exist here.
        while (data.NodeListUsers > 0)
            releaseNodeList(data);
    }

    // The object's record, listing the scene's objects first.
    ObjectInfo& record(LWItemID item) {
        refreshObjects(data);
        return *objectRecord(data, item);
    }
    ObjectInfo& exportAs(LWItemID item, std::int32_t type) {
        ObjectInfo& info = record(item);
        info.ExportType = type;
        return info;
    }

    // Runs the builder under a monitor, as the export command does.
    KSH::Shape build() {
        refreshObjects(data);
        openProgress("test", 10, 1000, "Starting...");
        CLWShapeBuilder builder(data, prefs);
        // EXPECT, not ASSERT: a function that returns a value cannot use ASSERT, and this way the
        // monitor is closed even after a refusal.
        EXPECT_TRUE(builder.build()) << builder.refusalLine1() << " / " << builder.refusalLine2();
        closeProgress();
        return builder.shape();
    }

    std::vector<std::string> monitorLines() const {
        // Only the newest monitor counts, so after several builds the lines are those of the last
        // one.
        return host.monitors().empty() ? std::vector<std::string>{} : host.monitors().back().lines();
    }
    bool monitorShows(const std::string& text) const {
        std::vector<std::string> lines = monitorLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    // A triangle object, its points at the given host positions.
    LWItemID addTriangle(const std::string& name, std::array<float, 9> p = {0, 0, 0, 1, 0, 0, 0, 1, 0},
                         const std::string& surface = "Default") {
        LWItemID object = scene.addObject(name, name + ".lwo");
        LWPntID a = scene.addPoint(object, p[0], p[1], p[2]);
        LWPntID b = scene.addPoint(object, p[3], p[4], p[5]);
        LWPntID c = scene.addPoint(object, p[6], p[7], p[8]);
        scene.addPolygon(object, {a, b, c}, surface);
        return object;
    }

    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
    headless::Scene& scene = host.scene();
    Preferences& prefs = modulePreferences();
    CLWData data;
};

inline int nodeIndexOfName(const KSH::Shape& shape, const std::string& name) {
    // With duplicate names the lowest index wins. A missing name fails the test and gives -1,
    // which must not be used as an index.
    for (std::size_t i = 0; i < shape.nodes.size(); ++i)
        if (shape.names[shape.nodes[i].nameIndex] == name)
            return static_cast<int>(i);
    ADD_FAILURE() << "no node " << name;
    return -1;
}

// The tolerance holds for each axis by itself, not for the distance. A NaN coordinate makes its
// comparison false and so counts as not near.
inline ::testing::AssertionResult near(const KSH::Point& a, const KSH::Point& b, float tolerance = 1e-5f) {
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
        std::abs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not near ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}
