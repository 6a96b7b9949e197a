/*
 * Checks what a save set must satisfy before export, and which single error is shown when it does
 * not. Each test adjusts the fixture's save set and calls errorShown(), which runs validate() and
 * turns the host's recorded message into one string to compare. The tests also fix the order of
 * the checks, since only the first problem found is reported.
 */
#include "settings/validation.h"

#include "settings_fixture.h"

#include <memory>

namespace {

class ValidationTest : public SettingsHostTest {
protected:
    // A file name is set for every test, so that the later checks can be reached without the file
    // name error coming first.
    ValidationTest() { data.KSHFileName = "out.ksh"; }

    SequenceInfo& addSequence(const char* name, int start, int end, int fps) {
        SequenceInfo& seq = *data.SequenceList[newSequence(data.SequenceList)];
        seq.Name = name;
        setStartFrame(seq, start);
        setEndFrame(seq, end);
        setFPS(seq, fps);
        return seq;
    }

    void addObject(std::int32_t exportType) {
        auto record = std::make_unique<ObjectInfo>();
        record->LWItemID = scene.addObject("Col");
        record->ExportType = exportType;
        data.ObjectInfoList.push_back(std::move(record));
    }

    // Validates and answers the one error shown, or "" when it passed quietly.
    std::string errorShown() {
        // Some tests call this several times; without clearing, messages from earlier calls would
        // be counted too.
        host.clearRecords();
        bool passed = validate(data);
        // Ties the result to the message: a pass shows nothing and a failure shows exactly one
        // message.
        EXPECT_EQ(messages().size(), passed ? 0u : 1u);
        if (passed || messages().empty())
            return "";
        const headless::Message& m = messages().front();
        EXPECT_EQ(m.kind, headless::Message::Kind::Error);
        return m.line1 + "|" + m.line2;
    }

    CLWData data;
};

// The bar is where errorShown() joins the two message lines; nothing follows it here because the
// second line is empty.
const char* const kNoFileName = "You must provide a KSH filename.|";
const char* const kNoCollisionObject =
    "When a collision type of Mesh is selected, an object must be selected to export as a collision object.|"
    "Please select an object and change its export type to collision, or change the collision type.";

TEST_F(ValidationTest, PlainSaveSetPasses) {
    EXPECT_EQ(errorShown(), "");
}

TEST_F(ValidationTest, FileNameIsCheckedFirst) {
    data.KSHFileName.clear();
    // The set now fails all three checks: no file name, no collision object and a sequence without
    // frames or frame rate. Only the first may be reported.
    data.CollisionType = kCollisionUseMesh;
    addSequence("bad", 5, 5, 0);
    EXPECT_EQ(errorShown(), kNoFileName);
}

TEST_F(ValidationTest, UseMeshNeedsACollisionObject) {
    data.CollisionType = kCollisionUseMesh;
    // Neither of these export types counts as a collision object, so the error must still appear.
    addObject(kExportMeshOrNode);
    addObject(kExportLOSCollisionMesh);
    EXPECT_EQ(errorShown(), kNoCollisionObject);

    // A null object will do: only the export type is checked.
    addObject(kExportCollisionMesh);
    EXPECT_EQ(errorShown(), "");
}

TEST_F(ValidationTest, OtherCollisionTypesNeedNoCollisionObject) {
    for (std::int32_t type : {kCollisionNone, kCollisionBoundingBox, kCollisionBoundingCylinder}) {
        data.CollisionType = type;
        EXPECT_EQ(errorShown(), "") << type;
    }
}

TEST_F(ValidationTest, SequencesNeedAFrameAndAFrameRate) {
    struct Case {
        int start, end, fps;
        const char* error;
    };
    const std::string noFrame =
        "The following sequence doesn't have at least one frame, which is required to export:|walk";
    const std::string noFps =
        "The following sequence has less than 1 FPS, which must be corrected to export:|walk";
    // The end frame must be greater than the start: 10..10 fails and 10..11 passes. With 0..0 at 0
    // FPS both rules are broken and the missing frame is reported. The rows with the extreme
    // values need a direct comparison, as end minus start would overflow a 32-bit integer.
    const Case cases[] = {
        {10, 10, 30, noFrame.c_str()},
        {10, 11, 30, ""},
        {20, 10, 30, noFrame.c_str()},
        {0, 0, 0, noFrame.c_str()},
        {0, 1, 0, noFps.c_str()},
        {0, 1, -3, noFps.c_str()},
        {0, 1, 1, ""},
        {-2147483647 - 1, 2147483647, 30, ""},
        {2147483647, -2147483647 - 1, 30, noFrame.c_str()},
    };
    for (const Case& c : cases) {
        data.SequenceList.clear();
        addSequence("walk", c.start, c.end, c.fps);
        EXPECT_EQ(errorShown(), c.error) << c.start << ".." << c.end << " at " << c.fps;
    }
}

TEST_F(ValidationTest, FirstBadSequenceInListOrderIsNamedEvenWhenNotExported) {
    // Turning sequence export off does not turn off the sequence checks.
    data.ExportSequences = 0;
    addSequence("good", 0, 10, 30);
    addSequence("slow", 0, 10, 0);
    addSequence("empty", 3, 3, 30);
    EXPECT_EQ(errorShown(),
              "The following sequence has less than 1 FPS, which must be corrected to export:|slow");
}

} // namespace
