// The export command: validation, the output file, the monitor and the
// refusals that keep a previous file intact.
#include "build/export_command.h"
#include "build_fixture.h"

#include "shape/shape_writer.h"
#include "support/process_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the whole export command into a folder of the test's own, so what is left on disk can be
// counted as well as read. A test that needs another output path changes data.KSHFileName, while
// target keeps naming the usual one.
class ExportCommandTest : public BuildTest {
protected:
    ExportCommandTest() {
        folder = test_support::freshProcessFolder("export_command_");
        target = folder / "out.ksh";
        data.KSHFileName = target.string();
    }
    ~ExportCommandTest() override { fs::remove_all(folder); }

    ExportResult run() {
        // Objects a test has just added must be listed before the export looks at them.
        refreshObjects(data);
        return exportShapeFile(data, prefs);
    }

    // The stream is a temporary, so the file is flushed and closed before the function returns.
    void writeOld() { std::ofstream(target, std::ios::binary) << "previous export"; }
    // Nothing but the target (when there is one) is left in the folder.
    std::size_t filesInFolder() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    const headless::Message& lastMessage() const {
        // Static, because a reference to it is returned. Without messages a test compares against
        // empty lines and fails instead of reading past an empty list.
        static const headless::Message none;
        return host.messages().empty() ? none : host.messages().back();
    }

    fs::path folder;
    fs::path target;
};

TEST_F(ExportCommandTest, AnEmptySceneRunsEveryPhaseOnFiveMonitorSteps) {
    ASSERT_EQ(run(), ExportResult::Written);
    ASSERT_EQ(host.monitors().size(), 1u);
    const headless::MonitorRecord& monitor = host.monitors()[0];
    EXPECT_EQ(monitor.title, "KSH file export");
    EXPECT_EQ(monitor.flags, 10u);
    // Materials, nodes, collision, sequences and saving take one step each, and there are no
    // objects to add to them.
    EXPECT_EQ(monitor.total, 5u);
    EXPECT_EQ(monitor.position(), 5u);
    EXPECT_TRUE(monitor.done && monitor.destroyed);
    EXPECT_EQ(monitor.lines(), (std::vector<std::string>{
                                   "Starting...", "Building materials", "Building nodes",
                                   "-- The shape holds no mesh: no object with polygons is marked for export",
                                   "Collision objects not built", "Animation Sequences not exported",
                                   "Saving KSH file...", target.string()}));
    // A shape without a mesh is still written: the remark about it goes to the monitor and raises
    // no message.
    EXPECT_TRUE(host.messages().empty());
    EXPECT_FALSE(slurp(target).empty());
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(ExportCommandTest, TheMonitorAdvancesOncePerObjectPlusFive) {
    exportAs(addTriangle("Body"), kExportMeshOrNode);
    // Listed without setting an export type: an object takes its step on the monitor whether or
    // not it has polygons or is meant to be exported.
    record(scene.addObject("Null"));
    record(addTriangle("Hidden"));
    struct Case {
        std::int32_t materials, collision, sequences;
        const char *materialText, *collisionText, *sequenceText;
    };
    // Between them the two cases run each optional phase once and skip it once. A skipped phase
    // still takes its step, so the total stays the same.
    const Case cases[] = {
        {1, kCollisionNone, 0, "Building materials", "Collision objects not built",
         "Animation Sequences not exported"},
        {0, kCollisionBoundingBox, 1, "Materials not exported", "Building collision objects",
         "Building animation sequences"},
    };
    for (const Case& c : cases) {
        // Drops the previous case's monitor, so that index 0 is the one of this run.
        host.clearRecords();
        data.ExportMaterials = c.materials;
        data.CollisionType = c.collision;
        data.ExportSequences = c.sequences;
        ASSERT_EQ(run(), ExportResult::Written);
        ASSERT_EQ(host.monitors().size(), 1u);
        const headless::MonitorRecord& monitor = host.monitors()[0];
        // Three objects and the five fixed steps.
        EXPECT_EQ(monitor.total, 8u);
        EXPECT_EQ(monitor.position(), 8u);
        std::vector<std::string> steps;
        // Lines that only add text, such as "Starting..." and the target's path, do not advance
        // the monitor and are left out here.
        for (const headless::MonitorStep& step : monitor.steps)
            if (step.increment == 1)
                steps.push_back(step.text);
        EXPECT_EQ(steps,
                  (std::vector<std::string>{c.materialText, "Building nodes", "Working on object 0 (Body)",
                                            "Working on object 1 (Null)", "Working on object 2 (Hidden)",
                                            c.collisionText, c.sequenceText, "Saving KSH file..."}));
    }
}

TEST_F(ExportCommandTest, TheFileHoldsTheBuiltShapeAndTwoExportsAreIdentical) {
    LWItemID body = addTriangle("Body");
    scene.setPosition(body, 1, 2, 3);
    exportAs(body, kExportMeshOrNode);
    data.TotalLevelsOfDetail = 1;
    data.DetailIsBillboard[1] = 1;
    ASSERT_EQ(run(), ExportResult::Written);
    const std::string first = slurp(target);
    // Nothing of the working state carries over.
    EXPECT_EQ(data.NodeListUsers, 0);
    EXPECT_TRUE(data.NodeList.empty());
    EXPECT_TRUE(data.MaterialSurfaces.empty());

    // The second run writes over the first file and starts from the data the first run left
    // behind, so anything carried over would show as a difference.
    ASSERT_EQ(run(), ExportResult::Written);
    EXPECT_EQ(slurp(target), first);

    // Builds the same shape without the command, from the objects run() has already listed, and
    // writes it to memory: the file must hold exactly the writer's bytes.
    CLWShapeBuilder builder(data, prefs);
    ASSERT_TRUE(builder.build());
    std::ostringstream expected;
    ASSERT_TRUE(KSH::writeShape(builder.shape(), expected).ok);
    EXPECT_EQ(first, expected.str());
}

TEST_F(ExportCommandTest, AFailedValidationTouchesNothing) {
    writeOld();
    // The scene is empty, so no object can be marked as a collision mesh and validation refuses
    // before a monitor opens.
    data.CollisionType = kCollisionUseMesh; // without a collision object
    EXPECT_EQ(run(), ExportResult::NotValid);
    EXPECT_EQ(slurp(target), "previous export");
    EXPECT_TRUE(host.monitors().empty());
    EXPECT_EQ(lastMessage().line1, "When a collision type of Mesh is selected, an object must be selected to "
                                   "export as a collision object.");
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(ExportCommandTest, AnUnwritablePathIsReportedBeforeAnythingElse) {
    const fs::path missing = folder / "no-such-folder" / "out.ksh";
    data.KSHFileName = missing.string();
    EXPECT_EQ(run(), ExportResult::CannotOpen);
    EXPECT_EQ(lastMessage().kind, headless::Message::Kind::Error);
    EXPECT_EQ(lastMessage().line1, "Error openning KSH file for writing.");
    EXPECT_EQ(lastMessage().line2, missing.string() + ": No such file or directory");
    // The path is tried before the monitor opens, and the missing folder is not created on the
    // way.
    EXPECT_TRUE(host.monitors().empty());
    EXPECT_EQ(filesInFolder(), 0u);

    // A folder as the target: the export fails before it starts.
    data.KSHFileName = folder.string();
    EXPECT_EQ(run(), ExportResult::CannotOpen);
    EXPECT_EQ(lastMessage().line2, folder.string() + ": it is a folder");
    EXPECT_TRUE(host.monitors().empty());
}

// The file format addresses a mesh's vertices with 16 bits; the builder
// refuses a larger one by the object's name and the old file stays.
TEST_F(ExportCommandTest, AMeshTooLargeForTheFileIsRefusedByItsObjectsName) {
    struct Case {
        int points, strip; // the strip's triangles (i, i + 1, i + 2) over the first points
        const char* problem;
    };
    // Each case is one past a limit. Points no triangle uses still count as vertices, so 65536
    // points with one triangle are too many. A triangle takes three indices: 21845 make 65535,
    // 21846 make 65538. A strip of n triangles needs n + 2 points, hence 21848, which stays well
    // below the vertex limit.
    const Case cases[] = {
        {65536, 1, "detail level 1: 65536 vertices, more than 65535"},
        {21848, 21846, "detail level 1: 21846 triangles, more than 21845"},
    };
    for (const Case& c : cases) {
        host.clearRecords();
        // The scene and its list are emptied together, so each round has a single "Big" and no
        // record of the last one.
        data.ObjectInfoList.clear();
        scene.items.clear();
        LWItemID big = scene.addObject("Big", "Big.lwo");
        std::vector<LWPntID> points;
        // Rows of 256 give each point a place of its own: point 300 lies at (44, 1, 0). Three
        // points in a row lie on one line, and such triangles count all the same.
        for (int i = 0; i < c.points; ++i)
            points.push_back(
                scene.addPoint(big, static_cast<float>(i % 256), static_cast<float>(i / 256), 0));
        for (int i = 0; i < c.strip; ++i)
            scene.addPolygon(big, {points[i], points[i + 1], points[i + 2]}, "Default");
        exportAs(big, kExportMeshOrNode);
        writeOld();

        EXPECT_EQ(run(), ExportResult::Failed);
        EXPECT_EQ(slurp(target), "previous export");
        EXPECT_EQ(filesInFolder(), 1u);
        EXPECT_EQ(lastMessage().kind, headless::Message::Kind::Error);
        EXPECT_EQ(lastMessage().line1, "The mesh of object Big is too large for a KSH file.");
        EXPECT_EQ(lastMessage().line2, c.problem);
        // This refusal comes after the monitor has opened, so the monitor must be closed and the
        // node list given back on the way out.
        ASSERT_EQ(host.monitors().size(), 1u);
        EXPECT_TRUE(host.monitors()[0].destroyed);
        EXPECT_EQ(data.NodeListUsers, 0);
    }
}

TEST_F(ExportCommandTest, AFailedWriteIsReported) {
    // This device opens normally but refuses the data with a "no space" error, which gives Failed
    // where a bad path gives CannotOpen.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    data.KSHFileName = "/dev/full";
    EXPECT_EQ(run(), ExportResult::Failed);
    EXPECT_EQ(lastMessage().line1, "Error writing KSH file.");
    // rfind from position 0 tests the beginning only; the system's error text after it may differ.
    EXPECT_EQ(lastMessage().line2.rfind("/dev/full: ", 0), 0u) << lastMessage().line2;
    // The device must still be there: a failed export neither removes it nor puts a plain file in
    // its place.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(ExportCommandTest, ANewFileReplacesTheOldOneWhole) {
    writeOld();
    // Owner read and write, group read, nothing for others: a mode a newly created file would not
    // usually get, so finding it afterwards shows it was kept.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(run(), ExportResult::Written);
    EXPECT_NE(slurp(target), "previous export");
    // The length is given because the literal holds zero bytes, at the first of which a plain
    // conversion would stop. 24 is 0x18, stored lowest byte first.
    EXPECT_EQ(slurp(target).substr(0, 4), std::string("\x18\0\0\0", 4)); // version 24
    // Windows has no such permissions.
#ifndef _WIN32
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    // Nothing but the target may remain, so no working file stays beside it.
    EXPECT_EQ(filesInFolder(), 1u);
}

} // namespace
