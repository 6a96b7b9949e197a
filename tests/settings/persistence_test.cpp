/*
 * Checks how the exporter's settings are saved to and loaded from a scene stream, in both the text
 * and the binary encoding. The round-trip tests fill the module-wide save sets and preferences,
 * save them to bytes, load those bytes and compare field by field. The tests for older data write
 * a stream value by value in the layout of its version, because values are told apart by position
 * alone after the version block. The last tests load prefixes of a full stream. The save sets and
 * preferences are shared module state, so what a test leaves in them before loading matters.
 */
#include "settings/persistence.h"

#include "headless/state.h"
#include "settings/node_list.h"
#include "settings/object_list.h"
#include "settings_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using headless::Encoding;
using headless::LoadStream;
using headless::SaveStream;

// The one named block in the stream. The same identifier is used to write the version and to look
// it up when the raw stream is read back.
const LWBlockIdent kVersionIdent = {LW_FOURCC('V', 'E', 'R', 'S'), "Version"};

// The block must be closed before other values are written: the preferences and save sets follow
// it as plain values outside the block.
void writeVersion(SaveStream& out, int version) {
    out.beginBlock(kVersionIdent, true);
    out.i4(version);
    out.endBlock();
}

// The parameter is the encoding, which both the saving and the loading side take from GetParam(),
// so bytes are read back in the encoding that wrote them.
class PersistenceTest : public SettingsHostTest, public ::testing::WithParamInterface<Encoding> {
protected:
    // Saving also changes the module: it lists scene objects that were added since and upgrades
    // sequences loaded from old scenes. Some tests call it for that effect, so it is not a plain
    // read of the settings.
    std::string saveModule() {
        SaveStream out(GetParam());
        saveSettings(out.state());
        return out.bytes();
    }

    // Loads into a module that holds one default save set, as a scene's
    // master instance does right before its data is read. The preferences
    // are module-wide and stay as they are.
    void loadModule(const std::string& bytes) {
        // Removes the save sets that were just saved, so whatever a test finds afterwards came
        // from the stream or from the defaults of the set created next. References and pointers to
        // earlier save sets are invalid from here on.
        moduleSaveSets().destroyAll();
        moduleSaveSets().create();
        LoadStream in(GetParam(), bytes);
        loadSettings(in.state());
    }

    // The assertion catches a stream built in another encoding than the one loadModule reads. It
    // returns from this helper only; the calling test goes on.
    void loadBuilt(const SaveStream& out) {
        ASSERT_EQ(out.encoding(), GetParam());
        loadModule(out.bytes());
    }

    // The index must be below the count, which is why tests assert the count first when it is in
    // question. The reference lasts until the next loadModule.
    static CLWData& saveSet(int i) { return *moduleSaveSets().at(i); }

    // Joins the two lines of a message with a bar, so a message whose second line is empty ends in
    // a bar. A message of another kind fails the test but is still returned.
    std::vector<std::string> infoShown() const {
        std::vector<std::string> lines;
        for (const headless::Message& m : messages()) {
            EXPECT_EQ(m.kind, headless::Message::Kind::Info);
            lines.push_back(m.line1 + "|" + m.line2);
        }
        return lines;
    }
};

// The lambda supplies the suffix of the test names, so a failure tells which encoding it happened
// in.
INSTANTIATE_TEST_SUITE_P(Encodings, PersistenceTest, ::testing::Values(Encoding::Text, Encoding::Binary),
                         [](const auto& info) { return info.param == Encoding::Text ? "Text" : "Binary"; });

// --- round trips ---------------------------------------------------------

void fillSequence(SequenceInfo& seq, LWItemID node, LWItemID object) {
    // The quotes inside the name make the text encoding prove that it can carry the character that
    // commonly delimits strings. The cut tests also search the stream for the first word of this
    // name.
    seq.Name = "walk \"fast\"";
    // The path has 9 + 1000 + 4 = 1013 characters, long enough to show a short read buffer but
    // still below the 1023 that are kept.
    seq.KAMFileName = "C:\\anims\\" + std::string(1000, 'k') + ".kam";
    // A negative start frame checks that the sign survives. The numbers here go through set
    // functions because the comparison also reads their text fields, such as StartFrameText.
    setStartFrame(seq, -3);
    setEndFrame(seq, 42);
    setFPS(seq, 24);
    setPriority(seq, 5);
    setLegacyValue(seq, 9);
    seq.Cyclic = 1;
    seq.Blend = 1;
    seq.BlendReferenceFrame = 7;
    seq.ScaleType = 0;
    addNode(seq, node, kNodePosition | kNodeScale);
    addNode(seq, 0x40000000, kNodeRotation);
    addObject(seq, object, kObjectVisibility);
    addTrigger(seq, 2, 10, 1, 0);
    addTrigger(seq, -1, 20, 0, 1);
    // The two keys share their first number and differ in the second, so they are distinct
    // entries. Loading drops a key only when both numbers repeat, so neither may be lost.
    addIflMaterial(seq, {0x12345, 1600000000});
    addIflMaterial(seq, {0x12345, -5});
    seq.UseGroundTransform = 1;
    seq.GroundTranslation = {1.5f, -2.25f, 3.0f};
}

void fillSaveSet(CLWData& data, LWItemID body, LWItemID arm) {
    renameSaveSet(data, "Ship");
    data.ExportMeshesAsNodes = 0;
    data.MeshNodeExtension = "_n";
    data.CollisionType = kCollisionUseMesh;
    data.CollisionVisible = 1;
    // 0.55 has no exact binary form, so the exact comparison later requires the text encoding to
    // write enough digits to give back the same float.
    data.CollisionComplexity = 0.55f;
    data.ExportMaterials = 0;
    // 7 + 1000 + 4 = 1011 characters, a different length from the sequence path so that the two
    // limits are checked separately.
    data.KSHFileName = "D:/out/" + std::string(1000, 'p') + ".ksh";
    data.ScaleFactor = 2.5f;
    data.MinPixelSize = 4;
    data.TotalLevelsOfDetail = 2;
    // Covers the first, second and last entry of the 32-entry arrays and leaves the rest at their
    // defaults. Pixel sizes become 100, 99 and 69 and equator steps 12, 13 and 43, so values that
    // slip to a neighbouring level show up.
    for (int level : {0, 1, 31}) {
        setDetailPixelSize(data, level, 100 - level);
        data.DetailIsBillboard[level] = 1;
        data.BillboardEquatorSteps[level] = 12 + level;
        data.BillboardPolarSteps[level] = 3;
        data.BillboardPolarAngle[level] = 0.75f;
        data.BillboardIncludePoles[level] = 0;
        data.BillboardDetailLevel[level] = 1;
        data.BillboardTextureSize[level] = 256;
    }
    // Must come before objectRecord: the records are made from the scene's objects, and the result
    // is dereferenced without a check. The body therefore has to be in the scene already.
    refreshObjects(data);
    ObjectInfo& record = *objectRecord(data, body);
    record.KSHName = "Hull";
    record.ExportType = kExportCollisionMesh;
    record.GlobalRotation = 2;
    record.EncodedNormals = 1;
    record.DetailObject[3] = arm;
    record.DetailObjectFile[3] = "objects/hull_lod3.lwo";
    record.DetailRotation[3] = 3;
    data.ExportSequences = 1;
    // newSequence appends a sequence and returns its index, which then selects the new entry from
    // the same list.
    fillSequence(*data.SequenceList[newSequence(data.SequenceList)], body, arm);
    // A second sequence left at its defaults follows the full one, so the reader has to stop at
    // the right place after the long first sequence.
    newSequence(data.SequenceList);
}

// Compares the text fields as well as numbers, because the text has to be rebuilt from the stored
// number on load. Callers should check the result of the test rather than rely on this function to
// stop them.
void expectSameSequence(const SequenceInfo& a, const SequenceInfo& b) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.KAMFileName, b.KAMFileName);
    EXPECT_EQ(a.StartFrame, b.StartFrame);
    EXPECT_EQ(a.StartFrameText, b.StartFrameText);
    EXPECT_EQ(a.EndFrameText, b.EndFrameText);
    EXPECT_EQ(a.FPSText, b.FPSText);
    EXPECT_EQ(a.PriorityText, b.PriorityText);
    EXPECT_EQ(a.LegacyValueText, b.LegacyValueText);
    EXPECT_EQ(a.Cyclic, b.Cyclic);
    EXPECT_EQ(a.Blend, b.Blend);
    EXPECT_EQ(a.BlendReferenceFrame, b.BlendReferenceFrame);
    EXPECT_EQ(a.ScaleType, b.ScaleType);
    EXPECT_EQ(a.NodeIDs, b.NodeIDs);
    EXPECT_EQ(a.NodeFlags, b.NodeFlags);
    EXPECT_EQ(a.ObjectIDs, b.ObjectIDs);
    EXPECT_EQ(a.ObjectFlags, b.ObjectFlags);
    // Stops this helper when the sizes differ, since the loop would otherwise index past the end
    // of the shorter list.
    ASSERT_EQ(a.Triggers.size(), b.Triggers.size());
    for (std::size_t i = 0; i < a.Triggers.size(); ++i) {
        EXPECT_EQ(a.Triggers[i].TriggerNumberText, b.Triggers[i].TriggerNumberText);
        EXPECT_EQ(a.Triggers[i].FrameText, b.Triggers[i].FrameText);
        EXPECT_EQ(a.Triggers[i].State, b.Triggers[i].State);
        EXPECT_EQ(a.Triggers[i].InvertOnReverse, b.Triggers[i].InvertOnReverse);
    }
    EXPECT_EQ(a.IFLMaterials, b.IFLMaterials);
    EXPECT_EQ(a.UseGroundTransform, b.UseGroundTransform);
    EXPECT_EQ(a.GroundTranslation, b.GroundTranslation);
}

// Compares floats exactly, not within a tolerance. LoadedVersion is left out on purpose here,
// since it describes where a set came from; the round-trip test checks it separately.
void expectSameSaveSet(const CLWData& a, const CLWData& b) {
    EXPECT_EQ(a.SaveSetName, b.SaveSetName);
    EXPECT_EQ(a.ExportMeshesAsNodes, b.ExportMeshesAsNodes);
    EXPECT_EQ(a.MeshNodeExtension, b.MeshNodeExtension);
    EXPECT_EQ(a.CollisionType, b.CollisionType);
    EXPECT_EQ(a.CollisionVisible, b.CollisionVisible);
    EXPECT_EQ(a.CollisionComplexity, b.CollisionComplexity);
    EXPECT_EQ(a.ExportMaterials, b.ExportMaterials);
    EXPECT_EQ(a.KSHFileName, b.KSHFileName);
    EXPECT_EQ(a.ScaleFactor, b.ScaleFactor);
    EXPECT_EQ(a.MinPixelSize, b.MinPixelSize);
    EXPECT_EQ(a.TotalLevelsOfDetail, b.TotalLevelsOfDetail);
    EXPECT_EQ(a.DetailPixelSize, b.DetailPixelSize);
    EXPECT_EQ(a.DetailPixelSizeText, b.DetailPixelSizeText);
    EXPECT_EQ(a.DetailIsBillboard, b.DetailIsBillboard);
    EXPECT_EQ(a.BillboardEquatorSteps, b.BillboardEquatorSteps);
    EXPECT_EQ(a.BillboardPolarSteps, b.BillboardPolarSteps);
    EXPECT_EQ(a.BillboardPolarAngle, b.BillboardPolarAngle);
    EXPECT_EQ(a.BillboardIncludePoles, b.BillboardIncludePoles);
    EXPECT_EQ(a.BillboardDetailLevel, b.BillboardDetailLevel);
    EXPECT_EQ(a.BillboardTextureSize, b.BillboardTextureSize);
    EXPECT_EQ(a.ExportSequences, b.ExportSequences);
    // The lists are compared by position, so the order of the objects counts too, and equal sizes
    // are required before both are indexed together.
    ASSERT_EQ(a.ObjectInfoList.size(), b.ObjectInfoList.size());
    for (std::size_t i = 0; i < a.ObjectInfoList.size(); ++i) {
        const ObjectInfo& x = *a.ObjectInfoList[i];
        const ObjectInfo& y = *b.ObjectInfoList[i];
        EXPECT_EQ(x.LWItemID, y.LWItemID);
        EXPECT_EQ(x.LWName, y.LWName);
        EXPECT_EQ(x.KSHName, y.KSHName);
        EXPECT_EQ(x.ExportType, y.ExportType);
        EXPECT_EQ(x.GlobalRotation, y.GlobalRotation);
        EXPECT_EQ(x.EncodedNormals, y.EncodedNormals);
        EXPECT_EQ(x.DetailObject, y.DetailObject);
        EXPECT_EQ(x.DetailObjectFile, y.DetailObjectFile);
        EXPECT_EQ(x.DetailRotation, y.DetailRotation);
    }
    ASSERT_EQ(a.SequenceList.size(), b.SequenceList.size());
    for (std::size_t i = 0; i < a.SequenceList.size(); ++i)
        expectSameSequence(*a.SequenceList[i], *b.SequenceList[i]);
}

TEST_P(PersistenceTest, ThreeSaveSetsComeBackInOrderWithTheLastActive) {
    LWItemID body = addMesh(scene, "Body");
    LWItemID arm = scene.addObject("Arm");
    Preferences& prefs = modulePreferences();
    // The values are in the order in which the preferences are stored, from PolyPointType to
    // CombineCollisionMeshes. Each differs from its default, so a value that is not loaded cannot
    // pass by chance.
    prefs = {1, 0.5f, 0, 0, 0.25f, 0, 1, 1};
    SaveSetList& sets = moduleSaveSets();
    fillSaveSet(*sets.create(), body, arm);
    CLWData& second = *sets.create();
    renameSaveSet(second, "Second");
    second.KSHFileName = "second.ksh";
    SequenceInfo& idle = *second.SequenceList[newSequence(second.SequenceList)];
    idle.Name = "idle";
    // Four different numbers for trigger number, frame, state and invert flag, so two fields
    // swapped on the way would be noticed.
    addTrigger(idle, 1, 2, 3, 4);
    CLWData& empty = *sets.create();
    // An empty name is a legal value and must come back empty, not as the default name.
    renameSaveSet(empty, "");
    // Selects the middle set, so the check that the last one is active after loading cannot
    // succeed merely because the selection was left alone.
    sets.select(&second);
    LWItemID late = scene.addObject("Late"); // not listed yet: the save lists it

    std::string bytes = saveModule();
    // Takes the save sets out of the module, because loadModule destroys whatever the module
    // holds. It has to come after the save, which adds the late object to the records that are
    // compared below.
    SaveSetList saved = std::move(sets);
    // loadModule does not touch the preferences, so without this reset the checks below would pass
    // even if no preference was read.
    modulePreferences() = Preferences{};
    loadModule(bytes);

    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(modulePreferences().PolyPointType, 1);
    EXPECT_EQ(modulePreferences().InitialTime, 0.5f);
    EXPECT_EQ(modulePreferences().AllowDiscontinuousUVs, 0);
    EXPECT_EQ(modulePreferences().ExportDoubleSided, 0);
    EXPECT_EQ(modulePreferences().BoneWeightThreshold, 0.25f);
    EXPECT_EQ(modulePreferences().UseBoneRest, 0);
    EXPECT_EQ(modulePreferences().ActivateSaveSets, 1);
    EXPECT_EQ(modulePreferences().CombineCollisionMeshes, 1);
    ASSERT_EQ(moduleSaveSets().count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(saved.at(i)->SaveSetName);
        expectSameSaveSet(saveSet(i), *saved.at(i));
        // 17 is the version that saving writes, so a loaded set reports the version of its stream.
        EXPECT_EQ(saveSet(i).LoadedVersion, 17);
        EXPECT_TRUE(isListed(saveSet(i), late));
    }
    EXPECT_EQ(moduleSaveSets().active(), &saveSet(2));
    EXPECT_EQ(saveSet(0).KSHFileName.size(), 1011u) << "paths are kept to 1023 characters";
    EXPECT_EQ(saveSet(0).SequenceList[0]->KAMFileName.size(), 1013u) << "sequence file paths too";
}

// Removes the middle of three sets, so both the count and the order of the remaining two are at
// stake. The pointer to the removed set must not be used after destroy.
TEST_P(PersistenceTest, DestroyedSaveSetsAreNotSaved) {
    SaveSetList& sets = moduleSaveSets();
    renameSaveSet(*sets.create(), "A");
    CLWData* gone = sets.create();
    renameSaveSet(*sets.create(), "C");
    sets.destroy(gone);

    loadModule(saveModule());
    ASSERT_EQ(moduleSaveSets().count(), 2);
    EXPECT_EQ(saveSet(0).SaveSetName, "A");
    EXPECT_EQ(saveSet(1).SaveSetName, "C");
}

// Reads the raw stream value by value instead of loading it, which pins the order and the defaults
// of the current layout. A round trip alone could not notice a change made to both the saving and
// the loading side.
TEST_P(PersistenceTest, EmptySaveSetIsWrittenAsItsFieldsAndZeroCounts) {
    moduleSaveSets().create();
    LoadStream in(GetParam(), saveModule());
    auto i4 = [&in] {
        // The starting value matches none of the expected ones, so a failed read also shows up in
        // the comparison that follows.
        std::int32_t v = -999;
        EXPECT_EQ(in.readI4(&v, 1), 1);
        return v;
    };
    auto fp = [&in] {
        float v = -999.0f;
        EXPECT_EQ(in.readFP(&v, 1), 1);
        return v;
    };
    auto str = [&in] {
        char buffer[64] = "unread";
        // A result of zero is accepted because empty strings are among the values read; a negative
        // result counts as a failed read.
        EXPECT_GE(in.readStr(buffer, sizeof buffer), 0);
        return std::string(buffer);
    };
    // The entry with id 0 ends the list that findBlock searches.
    const LWBlockIdent list[] = {kVersionIdent, {0, nullptr}};
    ASSERT_EQ(in.findBlock(list), kVersionIdent.id);
    EXPECT_EQ(i4(), 17);
    // Leaves the version block; the values read from here on lie outside it.
    in.endBlock();
    EXPECT_EQ(i4(), 0);     // PolyPointType
    EXPECT_EQ(fp(), 0.0f);  // InitialTime
    EXPECT_EQ(i4(), 1);     // AllowDiscontinuousUVs
    EXPECT_EQ(i4(), 1);     // ExportDoubleSided
    EXPECT_EQ(fp(), 0.01f); // BoneWeightThreshold
    EXPECT_EQ(i4(), 1);     // UseBoneRest
    EXPECT_EQ(i4(), 0);     // ActivateSaveSets
    EXPECT_EQ(i4(), 0);     // CombineCollisionMeshes
    EXPECT_EQ(i4(), 1);     // save sets
    EXPECT_EQ(str(), "Default");
    EXPECT_EQ(i4(), 1); // ExportMeshesAsNodes
    EXPECT_EQ(str(), "-node");
    EXPECT_EQ(i4(), 0);    // CollisionType
    EXPECT_EQ(i4(), 0);    // CollisionVisible
    EXPECT_EQ(fp(), 0.2f); // CollisionComplexity
    EXPECT_EQ(i4(), 1);    // ExportMaterials
    EXPECT_EQ(str(), "");  // KSHFileName
    EXPECT_EQ(fp(), 1.0f); // ScaleFactor
    EXPECT_EQ(i4(), 0);    // MinPixelSize
    EXPECT_EQ(i4(), 0);    // TotalLevelsOfDetail
    // The 32 levels are written in full even though TotalLevelsOfDetail is 0, so the reader never
    // depends on the count to find the objects.
    for (int level = 0; level < 32; ++level) {
        SCOPED_TRACE(level);
        // The eight values of a level are, in order, pixel size, billboard flag, equator steps,
        // polar steps, polar angle, pole flag, detail level and texture size. They are interleaved
        // by level, not stored as eight separate arrays.
        EXPECT_EQ(i4(), 0);
        EXPECT_EQ(i4(), 0);
        EXPECT_EQ(i4(), 10);
        EXPECT_EQ(i4(), 2);
        EXPECT_EQ(fp(), 0.0f);
        EXPECT_EQ(i4(), 1);
        EXPECT_EQ(i4(), 0);
        EXPECT_EQ(i4(), 64);
    }
    EXPECT_EQ(i4(), 0); // objects
    EXPECT_EQ(i4(), 0); // ExportSequences
    EXPECT_EQ(i4(), 0); // sequences
    std::int32_t past = 0;
    // A read that returns 0 values marks the end of the stream, so an extra field appended by the
    // save would fail here.
    EXPECT_EQ(in.readI4(&past, 1), 0) << "nothing follows";
}

TEST_P(PersistenceTest, SavingUpgradesScenesFromBeforeNodeLists) {
    LWItemID base = scene.addObject("Base");
    CLWData& data = *moduleSaveSets().create();
    refreshObjects(data);
    objectRecord(data, base)->ExportType = kExportNodeOnly;
    newSequence(data.SequenceList);
    // Makes the set look as if it came from a version 3 scene, whose sequences had no node list.
    // The new sequence is empty, and the save has to fill it.
    data.LoadedVersion = 3;

    std::string bytes = saveModule();
    // This check must come before loadModule, which destroys the set that the reference points to.
    // The version goes from 3 to 0 so that the upgrade is not repeated on a later save.
    EXPECT_EQ(data.LoadedVersion, 0) << "the saved set was upgraded";
    loadModule(bytes);
    const SequenceInfo& seq = *saveSet(0).SequenceList[0];
    EXPECT_EQ(seq.NodeIDs, (std::vector<LWItemID>{base}));
    EXPECT_EQ(seq.NodeFlags, (std::vector<std::int32_t>{kNodePosition | kNodeRotation}));
}

// --- older data ----------------------------------------------------------

// Preferences that differ from the defaults, to see which ones a load keeps.
const Preferences kCurrent = {0, 9.0f, 0, 0, 0.5f, 0, 1, 1};

// The object record as it stood in version 1; later versions append detail values after it. The id
// is cast because integers are written to the stream as signed 32-bit values.
void writeObjectV1(SaveStream& out, LWItemID item, const char* name) {
    out.i4(static_cast<std::int32_t>(item));
    out.str(name);
    out.str("");
    out.i4(kExportMeshOrNode);
    out.i4(1);
    out.i4(1);
}

// In this version the collision settings follow directly after PolyPointType. The other
// preferences, the set name and the node options are not in the stream.
TEST_P(PersistenceTest, Version1HoldsOneSaveSetWithoutDetailsOrSequences) {
    SaveStream out(GetParam());
    writeVersion(out, 1);
    out.i4(1); // PolyPointType
    out.i4(kCollisionBoundingBox);
    out.i4(1);
    out.fp(0.75f);
    out.i4(0);
    out.str("C:\\v1.ksh");
    out.fp(3.0f);
    out.i4(6);
    out.i4(1);
    writeObjectV1(out, 0x10000000, "Body");
    loadBuilt(out);

    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(moduleSaveSets().count(), 1);
    const CLWData& data = saveSet(0);
    EXPECT_EQ(data.LoadedVersion, 1);
    EXPECT_EQ(data.SaveSetName, "Default");
    EXPECT_EQ(data.CollisionType, kCollisionBoundingBox);
    EXPECT_EQ(data.CollisionVisible, 1);
    EXPECT_EQ(data.CollisionComplexity, 0.75f);
    EXPECT_EQ(data.ExportMaterials, 0);
    EXPECT_EQ(data.KSHFileName, "C:\\v1.ksh");
    EXPECT_EQ(data.ScaleFactor, 3.0f);
    EXPECT_EQ(data.MinPixelSize, 6);
    EXPECT_EQ(data.TotalLevelsOfDetail, 0);
    EXPECT_EQ(data.ExportSequences, 0);
    EXPECT_TRUE(data.SequenceList.empty());
    // The scene of this test has no such object, yet the record is kept: loading takes the records
    // as stored and does not match them against the scene.
    ASSERT_EQ(data.ObjectInfoList.size(), 1u);
    const ObjectInfo& body = *data.ObjectInfoList[0];
    EXPECT_EQ(body.LWName, "Body");
    EXPECT_EQ(body.ExportType, kExportMeshOrNode);
    EXPECT_EQ(body.GlobalRotation, 1);
    EXPECT_EQ(body.EncodedNormals, 1);
    // Detail objects were not stored yet, so each level falls back to the object's own id instead
    // of 0.
    for (int level = 0; level < kMaxDetailLevels; ++level)
        EXPECT_EQ(body.DetailObject[level], 0x10000000u) << level;
}

// The preferences of a version 1 stream: only PolyPointType is stored.
TEST_P(PersistenceTest, Version1KeepsTheOtherPreferences) {
    SaveStream out(GetParam());
    writeVersion(out, 1);
    // The stored 1 differs from the 0 in kCurrent, which proves that this value is read. The
    // stream ends here, and the preferences must still come out right.
    out.i4(1);
    modulePreferences() = kCurrent;
    loadBuilt(out);

    const Preferences& prefs = modulePreferences();
    EXPECT_EQ(prefs.PolyPointType, 1);
    EXPECT_EQ(prefs.InitialTime, kCurrent.InitialTime);
    EXPECT_EQ(prefs.AllowDiscontinuousUVs, kCurrent.AllowDiscontinuousUVs);
    EXPECT_EQ(prefs.BoneWeightThreshold, kCurrent.BoneWeightThreshold);
    // The two newer switches are turned off instead of kept, unlike the values above: kCurrent has
    // both at 1.
    EXPECT_EQ(prefs.ActivateSaveSets, 0) << "save sets did not exist yet";
    EXPECT_EQ(prefs.CombineCollisionMeshes, 0);
}

// Seven values in a fixed order: collision type, visibility and complexity, material export,
// output path, scale and minimum pixel size. The builders from version 1 to 16 share this run, so
// a change here affects nearly all older layouts.
void writeSaveSetScalarsV3(SaveStream& out) {
    out.i4(kCollisionNone);
    out.i4(0);
    out.fp(0.2f);
    out.i4(1);
    out.str("v.ksh");
    out.fp(1.0f);
    out.i4(0);
}

TEST_P(PersistenceTest, Version3SequencesGetEveryNodeOnTheNextSave) {
    LWItemID base = scene.addObject("Base");
    SaveStream out(GetParam());
    writeVersion(out, 3);
    out.i4(0);
    out.fp(0.0f);
    // Up to version 12 the node options stand among the preferences, ahead of the collision
    // settings, although they end up in the save set.
    out.i4(1); // ExportMeshesAsNodes
    out.str("-node");
    writeSaveSetScalarsV3(out);
    out.i4(1);
    out.i4(static_cast<std::int32_t>(base));
    out.str("Base");
    out.str("");
    out.i4(kExportNodeOnly);
    out.i4(0);
    out.i4(0);
    out.i4(1); // ExportSequences
    out.i4(1); // sequences
    out.str("old");
    out.i4(5);  // StartFrame
    out.i4(25); // EndFrame
    out.i4(15); // FPS
    out.i4(1);  // Cyclic
    out.i4(77); // LegacyValue
    loadBuilt(out);

    const SequenceInfo& seq = *saveSet(0).SequenceList.at(0);
    EXPECT_EQ(seq.Name, "old");
    EXPECT_EQ(seq.StartFrameText, "5");
    EXPECT_EQ(seq.EndFrameText, "25");
    EXPECT_EQ(seq.FPSText, "15");
    EXPECT_EQ(seq.Cyclic, 1);
    EXPECT_EQ(seq.LegacyValueText, "77");
    // The fields missing from a version 3 sequence must get the defaults of a new sequence: no
    // file, priority 1, no blend and scale type 1.
    EXPECT_EQ(seq.KAMFileName, "");
    EXPECT_EQ(seq.Priority, 1);
    EXPECT_EQ(seq.PriorityText, "1");
    EXPECT_EQ(seq.Blend, 0);
    EXPECT_EQ(seq.ScaleType, 1);
    EXPECT_TRUE(seq.NodeIDs.empty());
    EXPECT_EQ(saveSet(0).ExportSequences, 1);

    // The stream's contents are not looked at; the save is made for its upgrade of the set in the
    // module. That works in place, so the reference to the sequence stays valid.
    SaveStream discard(GetParam());
    saveSettings(discard.state());
    EXPECT_EQ(seq.NodeIDs, (std::vector<LWItemID>{base}));
    // 3 is position plus rotation, the flags given to nodes from scenes that stored none.
    EXPECT_EQ(seq.NodeFlags, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(saveSet(0).LoadedVersion, 0);
}

TEST_P(PersistenceTest, Version4AddsDetailLevelsBlendsAndNodesWithoutFlags) {
    SaveStream out(GetParam());
    writeVersion(out, 4);
    out.i4(0);
    out.fp(0.0f);
    out.i4(1);
    out.str("-node");
    writeSaveSetScalarsV3(out);
    out.i4(3); // TotalLevelsOfDetail
    for (int level = 0; level < 32; ++level)
        out.i4(level == 1 ? 48 : 0);
    out.i4(1);
    writeObjectV1(out, 0x10000000, "Body");
    // Every object record is followed by 32 groups of id, file and rotation. Level 2 differs from
    // the others, so a shift by one group or one value would be seen at level 2 or 3.
    for (int level = 0; level < 32; ++level) {
        out.i4(level == 2 ? 0x10000001 : 0x10000000);
        out.str(level == 2 ? "lod2.lwo" : "");
        out.i4(level == 2 ? 1 : 0);
    }
    out.i4(0);
    out.i4(1);
    out.str("seq");
    out.i4(0);
    out.i4(10);
    out.i4(30);
    out.i4(0);
    out.i4(0);
    out.i4(1); // Blend
    out.i4(4); // BlendReferenceFrame
    // The count gives the stored entries, not the distinct ones: both ids have to be read,
    // although a single node with the default flags 3 remains.
    out.i4(2); // nodes
    out.i4(0x10000000);
    out.i4(0x10000000); // a duplicate is skipped
    loadBuilt(out);

    const CLWData& data = saveSet(0);
    EXPECT_EQ(data.TotalLevelsOfDetail, 3);
    EXPECT_EQ(data.DetailPixelSize[1], 48);
    EXPECT_EQ(data.DetailPixelSizeText[1], "48");
    EXPECT_EQ(data.BillboardEquatorSteps[1], 10) << "billboard values came later";
    const ObjectInfo& body = *data.ObjectInfoList.at(0);
    EXPECT_EQ(body.DetailObject[2], 0x10000001u);
    EXPECT_EQ(body.DetailObjectFile[2], "lod2.lwo");
    EXPECT_EQ(body.DetailRotation[2], 1);
    EXPECT_EQ(body.DetailObject[3], 0x10000000u);
    const SequenceInfo& seq = *data.SequenceList.at(0);
    EXPECT_EQ(seq.Blend, 1);
    EXPECT_EQ(seq.BlendReferenceFrame, 4);
    EXPECT_EQ(seq.NodeIDs, (std::vector<LWItemID>{0x10000000}));
    EXPECT_EQ(seq.NodeFlags, (std::vector<std::int32_t>{3}));
}

// Versions 5 to 12 share one layout apart from the values each added.
void writeSequenceV7toV12(SaveStream& out, int version) {
    // Fits versions 7 to 12 only, because the node flags are written without a version test. The
    // optional parts must stay in this order, since the reader has nothing but the version to tell
    // which are there.
    out.str("run");
    out.str("run.kam"); // KAMFileName (5)
    out.i4(1);
    out.i4(9);
    out.i4(25);
    out.i4(0);
    out.i4(3);
    out.i4(0);
    out.i4(0);
    if (version >= 8)
        out.i4(0); // ScaleType
    out.i4(1);
    out.i4(0x40000000);
    out.i4(kNodeScale); // flags (7)
    if (version >= 10) {
        out.i4(1);
        out.i4(0x10000000);
        out.i4(kObjectVisibility);
    }
    if (version >= 11) {
        out.i4(1);
        out.i4(6);
        out.i4(12);
        out.i4(1);
        out.i4(1);
    }
    if (version >= 12) {
        // The count is in keys of two numbers, so 2 stands for the four numbers that follow.
        out.i4(2);
        out.i4(7);
        out.i4(8);
        out.i4(7);
        out.i4(8); // a duplicate key is skipped
    }
}

void writeSaveSetV7toV12(SaveStream& out, int version) {
    // The level count is 0, but all 32 pixel sizes are still written, as the layout requires. One
    // sequence follows after the empty object list.
    writeSaveSetScalarsV3(out);
    out.i4(0);
    for (int level = 0; level < 32; ++level)
        out.i4(0);
    out.i4(0); // objects
    out.i4(1);
    out.i4(1);
    writeSequenceV7toV12(out, version);
}

TEST_P(PersistenceTest, Version7HasNodeFlagsAndSequenceFiles) {
    SaveStream out(GetParam());
    writeVersion(out, 7);
    out.i4(0);
    out.fp(0.0f);
    out.i4(1);
    out.str("-node");
    out.i4(0); // AllowDiscontinuousUVs (5)
    out.i4(0); // ExportDoubleSided (6)
    writeSaveSetV7toV12(out, 7);
    // The defaults have both switches at 1, so the zeros expected below can only come from the
    // stream, while the bone threshold that version 7 lacks stays at 0.01.
    modulePreferences() = Preferences{};
    loadBuilt(out);

    EXPECT_EQ(modulePreferences().AllowDiscontinuousUVs, 0);
    EXPECT_EQ(modulePreferences().ExportDoubleSided, 0);
    EXPECT_EQ(modulePreferences().BoneWeightThreshold, 0.01f);
    const SequenceInfo& seq = *saveSet(0).SequenceList.at(0);
    EXPECT_EQ(seq.KAMFileName, "run.kam");
    EXPECT_EQ(seq.EndFrameText, "9");
    EXPECT_EQ(seq.FPS, 25);
    EXPECT_EQ(seq.Cyclic, 0);
    EXPECT_EQ(seq.LegacyValueText, "3");
    EXPECT_EQ(seq.ScaleType, 1) << "scale types came with version 8";
    EXPECT_EQ(nodeFlags(seq, 0x40000000), kNodeScale);
    EXPECT_TRUE(seq.ObjectIDs.empty());
}

TEST_P(PersistenceTest, Version12TakesNodeOptionsFromThePreferences) {
    SaveStream out(GetParam());
    writeVersion(out, 12);
    out.i4(1);
    out.fp(0.25f);
    out.i4(0);     // ExportMeshesAsNodes
    out.str("_x"); // MeshNodeExtension
    out.i4(1);
    out.i4(1);
    out.fp(0.125f); // BoneWeightThreshold (9)
    out.i4(0);      // UseBoneRest (9)
    writeSaveSetV7toV12(out, 12);
    modulePreferences() = kCurrent;
    loadBuilt(out);

    const Preferences& prefs = modulePreferences();
    EXPECT_EQ(prefs.InitialTime, 0.25f);
    EXPECT_EQ(prefs.BoneWeightThreshold, 0.125f);
    EXPECT_EQ(prefs.UseBoneRest, 0);
    // The stream has no save set count or name, so its data goes into the one set that loadModule
    // created, which keeps its default name.
    ASSERT_EQ(moduleSaveSets().count(), 1);
    const CLWData& data = saveSet(0);
    EXPECT_EQ(data.SaveSetName, "Default");
    EXPECT_EQ(data.ExportMeshesAsNodes, 0);
    EXPECT_EQ(data.MeshNodeExtension, "_x");
    const SequenceInfo& seq = *data.SequenceList.at(0);
    EXPECT_EQ(seq.ScaleType, 0);
    EXPECT_EQ(objectFlags(seq, 0x10000000), kObjectVisibility);
    ASSERT_EQ(seq.Triggers.size(), 1u);
    EXPECT_EQ(seq.Triggers[0].TriggerNumberText, "6");
    EXPECT_EQ(seq.Triggers[0].FrameText, "12");
    EXPECT_EQ(seq.Triggers[0].InvertOnReverse, 1);
    EXPECT_EQ(seq.IFLMaterials, (std::vector<MaterialKey>{{7, 8}}));
    EXPECT_EQ(seq.UseGroundTransform, 0);
}

// From version 13 the name and the node options lead each save set instead of standing among the
// preferences. The final 1 is the detail level count; the caller adds the per-level values.
void writeSaveSetHeaderV13(SaveStream& out, const char* name, int meshesAsNodes, const char* extension) {
    out.str(name);
    out.i4(meshesAsNodes);
    out.str(extension);
    writeSaveSetScalarsV3(out);
    out.i4(1);
}

TEST_P(PersistenceTest, Version13StoresSeveralNamedSaveSets) {
    SaveStream out(GetParam());
    writeVersion(out, 13);
    out.i4(0);
    out.fp(0.0f);
    out.i4(1);
    out.i4(1);
    out.fp(0.01f);
    out.i4(1);
    out.i4(1); // ActivateSaveSets (13)
    out.i4(2); // save sets
    writeSaveSetHeaderV13(out, "Low", 0, "_lo");
    // Stores 1 to 32, so the last entry tells whether all levels were read: level 31 must hold 32.
    for (int level = 0; level < 32; ++level)
        out.i4(level + 1);
    out.i4(0);
    out.i4(0);
    out.i4(0);
    writeSaveSetHeaderV13(out, "High", 1, "-hi");
    for (int level = 0; level < 32; ++level)
        out.i4(0);
    out.i4(0);
    out.i4(1);
    out.i4(0);
    // Set to 1 beforehand because version 13 does not store this switch, and the load has to turn
    // it off rather than keep it.
    modulePreferences().CombineCollisionMeshes = 1;
    loadBuilt(out);

    EXPECT_EQ(modulePreferences().ActivateSaveSets, 1);
    EXPECT_EQ(modulePreferences().CombineCollisionMeshes, 0);
    // The first stored set fills the one that was already there and the second is created, giving
    // two sets and not three.
    ASSERT_EQ(moduleSaveSets().count(), 2);
    EXPECT_EQ(saveSet(0).SaveSetName, "Low");
    EXPECT_EQ(saveSet(0).ExportMeshesAsNodes, 0);
    EXPECT_EQ(saveSet(0).MeshNodeExtension, "_lo");
    EXPECT_EQ(saveSet(0).DetailPixelSize[31], 32);
    EXPECT_EQ(saveSet(0).DetailPixelSizeText[31], "32");
    EXPECT_EQ(saveSet(1).SaveSetName, "High");
    EXPECT_EQ(saveSet(1).MeshNodeExtension, "-hi");
    EXPECT_EQ(saveSet(1).ExportSequences, 1);
    EXPECT_EQ(saveSet(1).LoadedVersion, 13);
    EXPECT_EQ(moduleSaveSets().active(), &saveSet(1));
}

TEST_P(PersistenceTest, Version16HasBillboardsGroundMotionAndNoPriority) {
    SaveStream out(GetParam());
    writeVersion(out, 16);
    out.i4(0);
    out.fp(0.0f);
    out.i4(1);
    out.i4(1);
    out.fp(0.01f);
    out.i4(1);
    out.i4(0);
    out.i4(1); // CombineCollisionMeshes (16)
    out.i4(1);
    writeSaveSetHeaderV13(out, "Set", 1, "-node");
    // Only level 0 gets unusual values; the others carry the defaults, so the check of level 1
    // shows that the reader moved on by exactly eight values.
    for (int level = 0; level < 32; ++level) {
        out.i4(level == 0 ? 90 : 0);
        out.i4(level == 0 ? 1 : 0);
        out.i4(level == 0 ? 16 : 10);
        out.i4(level == 0 ? 4 : 2);
        out.fp(level == 0 ? 0.5f : 0.0f);
        out.i4(level == 0 ? 0 : 1);
        out.i4(level == 0 ? 2 : 0);
        out.i4(level == 0 ? 128 : 64);
    }
    out.i4(0); // objects
    out.i4(1);
    out.i4(1);
    out.str("jump");
    out.str("");
    out.i4(0);
    out.i4(20);
    out.i4(30);
    out.i4(0); // Cyclic: no Priority before it
    out.i4(0);
    out.i4(0);
    out.i4(0);
    out.i4(1);
    // Four zero counts, for nodes, objects, triggers and materials.
    for (int list = 0; list < 4; ++list)
        out.i4(0);
    out.i4(1); // UseGroundTransform (15)
    out.fp(1.0f);
    out.fp(2.0f);
    out.fp(3.0f);
    loadBuilt(out);

    EXPECT_EQ(modulePreferences().CombineCollisionMeshes, 1);
    const CLWData& data = saveSet(0);
    EXPECT_EQ(data.DetailPixelSizeText[0], "90");
    EXPECT_EQ(data.DetailIsBillboard[0], 1);
    EXPECT_EQ(data.BillboardEquatorSteps[0], 16);
    EXPECT_EQ(data.BillboardPolarSteps[0], 4);
    EXPECT_EQ(data.BillboardPolarAngle[0], 0.5f);
    EXPECT_EQ(data.BillboardIncludePoles[0], 0);
    EXPECT_EQ(data.BillboardDetailLevel[0], 2);
    EXPECT_EQ(data.BillboardTextureSize[0], 128);
    EXPECT_EQ(data.BillboardTextureSize[1], 64);
    const SequenceInfo& seq = *data.SequenceList.at(0);
    EXPECT_EQ(seq.Name, "jump");
    // If the reader expected a priority here, it would take the 0 meant for Cyclic and every later
    // value would move up by one: BlendReferenceFrame would get the 1 and ScaleType a 0. This
    // check and the one on ScaleType would both fail.
    EXPECT_EQ(seq.Priority, 1);
    EXPECT_EQ(seq.PriorityText, "1");
    EXPECT_EQ(seq.ScaleType, 1);
    EXPECT_EQ(seq.UseGroundTransform, 1);
    EXPECT_EQ(seq.GroundTranslation, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
}

TEST_P(PersistenceTest, NewerDataIsRefusedWithAMessage) {
    SaveStream out(GetParam());
    // One above the current version 17. The two values after it differ from kCurrent, so the
    // checks below would notice if reading went on after the refusal.
    writeVersion(out, 18);
    out.i4(1);
    out.fp(5.0f);
    modulePreferences() = kCurrent;
    loadBuilt(out);
    EXPECT_EQ(infoShown(), (std::vector<std::string>{
                               "Sorry, this scene was saved with a higher KSH Exporter Version and cannot be "
                               "loaded.|Please visit www.kestrel-engine.example for a newer version of the "
                               "KSH Exporter."}));
    EXPECT_EQ(modulePreferences().PolyPointType, kCurrent.PolyPointType);
    EXPECT_EQ(modulePreferences().InitialTime, kCurrent.InitialTime);
    ASSERT_EQ(moduleSaveSets().count(), 1);
    // A refused load leaves -1 here, which sets it apart from real versions and from the 0 of an
    // upgraded set.
    EXPECT_EQ(saveSet(0).LoadedVersion, -1);
    EXPECT_EQ(saveSet(0).SaveSetName, "Default");
}

TEST_P(PersistenceTest, DataWithoutVersionIsRefusedWithAMessage) {
    SaveStream out(GetParam());
    // The number is written without the version block, so it must not be taken for a version even
    // though 17 would be a valid one.
    out.i4(17);
    out.i4(0);
    loadBuilt(out);
    EXPECT_EQ(infoShown(), (std::vector<std::string>{"Cannot determine version of KSH Exporter data|"}));
    ASSERT_EQ(moduleSaveSets().count(), 1);
    EXPECT_EQ(saveSet(0).LoadedVersion, -1);
}

TEST_P(PersistenceTest, LoadWithoutAnySaveSetMakesOne) {
    SaveStream out(GetParam());
    writeVersion(out, 1);
    out.i4(0);
    writeSaveSetScalarsV3(out);
    out.i4(0);
    // Does the load by hand because loadModule would create a save set first. With none in the
    // module, the load has to create one and make it active.
    resetModuleSettings();
    LoadStream in(GetParam(), out.bytes());
    loadSettings(in.state());
    ASSERT_EQ(moduleSaveSets().count(), 1);
    EXPECT_EQ(saveSet(0).KSHFileName, "v.ksh");
    EXPECT_EQ(moduleSaveSets().active(), &saveSet(0));
}

// The panel's detail lists and editors index the 32-entry detail arrays by
// level, so a scene's level count is kept to what they hold: 1 to 32 levels.
TEST_P(PersistenceTest, TheDetailLevelCountIsLimitedToTheArraysOnLoad) {
    // The field holds the highest level index, so 31 stands for 32 levels and 0 for one. Stored
    // values above 31 come back as 31, negative ones as 0, and those within the range unchanged.
    struct Case {
        std::int32_t stored, loaded;
    };
    for (const Case& c :
         {Case{39, 31}, Case{40, 31}, Case{1000000, 31}, Case{31, 31}, Case{5, 5}, Case{0, 0}, Case{-3, 0}}) {
        moduleSaveSets().destroyAll();
        moduleSaveSets().create()->TotalLevelsOfDetail = c.stored;
        loadModule(saveModule());
        EXPECT_EQ(saveSet(0).TotalLevelsOfDetail, c.loaded) << c.stored;
    }
}

// --- streams that run short ----------------------------------------------

class CutStreamTest : public PersistenceTest {
protected:
    // The first save set uses every part of the layout, while the second has only its name
    // changed, so cuts can fall inside a full set, between the sets or inside a nearly default
    // one.
    std::string fullStream() {
        LWItemID body = addMesh(scene, "Body");
        LWItemID arm = scene.addObject("Arm");
        SaveSetList& sets = moduleSaveSets();
        fillSaveSet(*sets.create(), body, arm);
        renameSaveSet(*sets.create(), "Second");
        return saveModule();
    }
};

// The derived fixture forms a test suite of its own, so it needs its own instantiation; the one
// for PersistenceTest does not run its tests.
INSTANTIATE_TEST_SUITE_P(Encodings, CutStreamTest, ::testing::Values(Encoding::Text, Encoding::Binary),
                         [](const auto& info) { return info.param == Encoding::Text ? "Text" : "Binary"; });

TEST_P(CutStreamTest, EveryCutLoadsWhatWasThereAndNoMore) {
    const std::string full = fullStream();
    // Small steps near the start cover the version block and the
    // preferences; larger ones cover the rest of the stream.
    for (std::size_t length = 0; length < full.size(); length += length < 200 ? 1 : 37) {
        // Messages pile up across loads, so they are cleared to let the limit of one message below
        // apply to a single cut.
        host.clearRecords();
        loadModule(full.substr(0, length));
        SCOPED_TRACE(testing::Message() << "cut at " << length << " of " << full.size());
        // At least one set is there even for an empty stream, since loadModule creates it before
        // reading.
        ASSERT_GE(moduleSaveSets().count(), 1);
        ASSERT_LE(moduleSaveSets().count(), 2);
        EXPECT_LE(messages().size(), 1u);
        const CLWData& first = saveSet(0);
        EXPECT_LE(first.ObjectInfoList.size(), 2u);
        EXPECT_LE(first.SequenceList.size(), 2u);
        for (const auto& seq : first.SequenceList) {
            // A cut between a node's id and its flags must not leave an id without flags, since
            // the two lists are used in parallel.
            EXPECT_EQ(seq->NodeIDs.size(), seq->NodeFlags.size());
            EXPECT_LE(seq->Triggers.size(), 2u);
        }
        if (moduleSaveSets().count() == 2) {
            // A cut inside the second name must not leave a set with part of that name.
            EXPECT_EQ(saveSet(1).SaveSetName, "Second");
        }
    }
}

TEST_P(CutStreamTest, ValuesBeforeTheCutStayAndTheRestKeepDefaults) {
    const std::string full = fullStream();
    // Find the shortest prefix that still yields the first sequence's whole
    // name: everything of the first save set before it is whole too.
    std::size_t cut = 0;
    // Starts with the prefix that ends just before the name and adds one byte at a time, which
    // works without knowing how either encoding frames strings. If the word is not found, the loop
    // does not run and the assertion below fails.
    for (std::size_t length = full.find("walk"); length <= full.size() && cut == 0; ++length) {
        loadModule(full.substr(0, length));
        const auto& sequences = saveSet(0).SequenceList;
        if (!sequences.empty() && sequences[0]->Name == "walk \"fast\"")
            cut = length;
    }
    ASSERT_GT(cut, 0u);
    // The search may have collected messages from shorter prefixes. Clearing them and loading the
    // chosen prefix again ties the final message check to this load.
    host.clearRecords();
    loadModule(full.substr(0, cut));
    const CLWData& data = saveSet(0);
    // The second save set lies behind the cut, so it must not appear although the stream's count
    // announced two.
    EXPECT_EQ(moduleSaveSets().count(), 1);
    EXPECT_EQ(data.SaveSetName, "Ship");
    EXPECT_EQ(data.BillboardTextureSize[31], 256);
    EXPECT_EQ(data.ObjectInfoList.size(), 2u);
    EXPECT_EQ(data.ExportSequences, 1);
    const SequenceInfo& seq = *data.SequenceList[0];
    EXPECT_EQ(seq.Name, "walk \"fast\"");
    EXPECT_EQ(seq.KAMFileName, "");
    // The saved sequence had 24, but that value lies behind the cut, so the number and its text
    // both keep the default 30.
    EXPECT_EQ(seq.FPS, 30);
    EXPECT_EQ(seq.FPSText, "30");
    EXPECT_TRUE(seq.NodeIDs.empty());
    // A stream that ends early after a valid version is accepted without a message.
    EXPECT_TRUE(messages().empty());
}

} // namespace
