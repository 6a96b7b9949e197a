/*
 * Writes the module's preferences and save sets into the scene and reads them back from any data
 * version up to the current one. Apart from the version block the values carry no tags, so the
 * reader has to take them in exactly the order the writer puts them, with version tests wherever
 * an older scene holds less. Both go from the preferences to the save sets, and within a set from
 * its settings through the object records to the sequences. SceneReader's failure flag ends the
 * loading loops when the stream runs short.
 */
#include "settings/persistence.h"

#include "host/services.h"
#include "settings/node_list.h"
#include "settings/object_list.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"
#include "settings/text.h"
#include "ui/credits.h"

#include <string>
#include <vector>

namespace {

// The zero entry ends the table for findBlock(); beginBlock() is given the first entry alone.
const LWBlockIdent kVersionBlock[] = {{LW_FOURCC('V', 'E', 'R', 'S'), "Version"}, {0, nullptr}};

// The data versions, each named after what it added to the stored settings.
// A reader skips what an older version did not write, which keeps the
// defaults; every version before kSettingsDataVersion stays readable.
constexpr int kWithMorePreferences = 2; // the preferences after PolyPointType
constexpr int kWithSequences = 3;
constexpr int kWithDetailLevels = 4; // also a sequence's blending and its node list
constexpr int kWithSequenceFileNames = 5;
// Shares its number with the file names above: this one is tested among the preferences, the other
// within a sequence.
constexpr int kWithDiscontinuousUVs = 5;
constexpr int kWithDoubleSided = 6;
constexpr int kWithNodeChannels = 7; // which channels of a sequence's node are animated
constexpr int kWithScaleTypes = 8;
constexpr int kWithBoneOptions = 9; // BoneWeightThreshold and UseBoneRest
constexpr int kWithSequenceObjects = 10;
constexpr int kWithTriggers = 11;
constexpr int kWithIflMaterials = 12;
constexpr int kWithSaveSets = 13; // named save sets, each with its mesh-as-node options
constexpr int kWithBillboards = 14;
constexpr int kWithGroundTransform = 15;
constexpr int kWithCombinedCollision = 16;
constexpr int kWithSequencePriority = 17;
// Raising the data version without naming its addition here stops the build.
static_assert(kWithSequencePriority == kSettingsDataVersion, "name what the new version adds");

// Buffer sizes the stored strings are read with, terminator included.
constexpr int kNameBuffer = 256;
constexpr int kPathBuffer = 1024;

// Typed reads that stop for good at the first one that fails, so a stream
// that runs short leaves every later value at its default.
class SceneReader {
public:
    explicit SceneReader(const LWLoadState& state) : m_State(state) {}

    bool ok() const { return m_bOk; }

    // Once a read has failed the host is not called again, since m_bOk is tested first.
    bool i4(std::int32_t& value) { return check(m_bOk && m_State.readI4(&m_State, &value, 1) == 1); }

    bool fp(float& value) { return check(m_bOk && m_State.readFP(&m_State, &value, 1) == 1); }

    bool id(LWItemID& value) {
        // Read into a local first, so that a failed read leaves the caller's value alone.
        std::int32_t raw = 0;
        if (!i4(raw))
            return false;
        value = static_cast<LWItemID>(raw);
        return true;
    }

    bool str(std::string& value, int size) {
        if (!m_bOk)
            return false;
        // The zero fill and the forced last terminator keep the assignment below inside the
        // buffer. A size of 256 thus yields at most 255 characters.
        std::vector<char> buffer(size, '\0');
        if (!check(m_State.readStr(&m_State, buffer.data(), size) >= 0))
            return false;
        buffer.back() = '\0';
        value.assign(buffer.data());
        return true;
    }

private:
    // Hands back the result of this one read, while m_bOk, once false, never becomes true again.
    bool check(bool read) {
        m_bOk = m_bOk && read;
        return read;
    }

    const LWLoadState& m_State;
    bool m_bOk = true;
};

// Counterpart of SceneReader: each function here writes what the reader's function of the same
// name takes back. Item IDs travel as 4-byte integers in both directions.
class SceneWriter {
public:
    explicit SceneWriter(const LWSaveState& state) : m_State(state) {}

    void i4(std::int32_t value) { m_State.writeI4(&m_State, &value, 1); }
    void fp(float value) { m_State.writeFP(&m_State, &value, 1); }
    void id(LWItemID value) { i4(static_cast<std::int32_t>(value)); }
    void str(const std::string& value) { m_State.writeStr(&m_State, value.c_str()); }

private:
    const LWSaveState& m_State;
};

void showInfo(const char* line1, const char* line2) {
    if (const LWMessageFuncs* messages = hostServices().messages)
        messages->info(line1, line2);
}

// --- saving -------------------------------------------------------------

void writeSequence(SceneWriter& out, const SequenceInfo& seq) {
    // The name leads because the loader reads it before it creates the sequence.
    out.str(seq.Name);
    out.str(seq.KAMFileName);
    out.i4(seq.StartFrame);
    out.i4(seq.EndFrame);
    out.i4(seq.FPS);
    out.i4(seq.Priority);
    out.i4(seq.Cyclic);
    out.i4(seq.LegacyValue);
    out.i4(seq.Blend);
    out.i4(seq.BlendReferenceFrame);
    out.i4(seq.ScaleType);
    // Each list is preceded by its length, which is how the loader knows where it ends. NodeIDs
    // and NodeFlags are parallel and must be equally long, as one index serves both; the same goes
    // for the object lists below.
    out.i4(static_cast<std::int32_t>(seq.NodeIDs.size()));
    for (std::size_t i = 0; i < seq.NodeIDs.size(); ++i) {
        out.id(seq.NodeIDs[i]);
        out.i4(seq.NodeFlags[i]);
    }
    out.i4(static_cast<std::int32_t>(seq.ObjectIDs.size()));
    for (std::size_t i = 0; i < seq.ObjectIDs.size(); ++i) {
        out.id(seq.ObjectIDs[i]);
        out.i4(seq.ObjectFlags[i]);
    }
    out.i4(static_cast<std::int32_t>(seq.Triggers.size()));
    for (const TriggerInfo& trigger : seq.Triggers) {
        out.i4(trigger.TriggerNumber);
        out.i4(trigger.Frame);
        out.i4(trigger.State);
        out.i4(trigger.InvertOnReverse);
    }
    out.i4(static_cast<std::int32_t>(seq.IFLMaterials.size()));
    for (const MaterialKey& key : seq.IFLMaterials) {
        out.i4(key.SystemID);
        out.i4(key.CreationTime);
    }
    out.i4(seq.UseGroundTransform);
    for (float value : seq.GroundTranslation)
        out.fp(value);
}

void writeSaveSet(SceneWriter& out, const CLWData& data) {
    out.str(data.SaveSetName);
    out.i4(data.ExportMeshesAsNodes);
    out.str(data.MeshNodeExtension);
    out.i4(data.CollisionType);
    out.i4(data.CollisionVisible);
    out.fp(data.CollisionComplexity);
    out.i4(data.ExportMaterials);
    out.str(data.KSHFileName);
    out.fp(data.ScaleFactor);
    out.i4(data.MinPixelSize);
    out.i4(data.TotalLevelsOfDetail);
    // All 32 levels are written, however many are in use, so the settings of unused levels
    // survive. The loader relies on this and always expects 32 times 8 values here.
    for (int level = 0; level < kMaxDetailLevels; ++level) {
        out.i4(data.DetailPixelSize[level]);
        out.i4(data.DetailIsBillboard[level]);
        out.i4(data.BillboardEquatorSteps[level]);
        out.i4(data.BillboardPolarSteps[level]);
        out.fp(data.BillboardPolarAngle[level]);
        out.i4(data.BillboardIncludePoles[level]);
        out.i4(data.BillboardDetailLevel[level]);
        out.i4(data.BillboardTextureSize[level]);
    }
    out.i4(static_cast<std::int32_t>(data.ObjectInfoList.size()));
    for (const auto& record : data.ObjectInfoList) {
        out.id(record->LWItemID);
        out.str(record->LWName);
        out.str(record->KSHName);
        out.i4(record->ExportType);
        out.i4(record->GlobalRotation);
        out.i4(record->EncodedNormals);
        for (int level = 0; level < kMaxDetailLevels; ++level) {
            out.id(record->DetailObject[level]);
            out.str(record->DetailObjectFile[level]);
            out.i4(record->DetailRotation[level]);
        }
    }
    out.i4(data.ExportSequences);
    out.i4(static_cast<std::int32_t>(data.SequenceList.size()));
    for (const auto& seq : data.SequenceList)
        writeSequence(out, *seq);
}

// --- loading ------------------------------------------------------------

// Reads one sequence whose name has been read already. Entries of its lists
// are added only when read whole.
void readSequenceBody(SceneReader& in, SequenceInfo& seq, int version) {
    // Each version test must guard its read: a value that is not in the stream would otherwise
    // swallow the next one and shift everything after it.
    if (version >= kWithSequenceFileNames)
        in.str(seq.KAMFileName, kPathBuffer);
    // One local serves all the setters below. Each is called only after a successful read, or it
    // would be given the number meant for the field before it.
    std::int32_t value = 0;
    if (in.i4(value))
        setStartFrame(seq, value);
    if (in.i4(value))
        setEndFrame(seq, value);
    if (in.i4(value))
        setFPS(seq, value);
    // Before version 17 the next value is already the cyclic flag, so the version has to be tested
    // ahead of the read.
    if (version >= kWithSequencePriority && in.i4(value))
        setPriority(seq, value);
    in.i4(seq.Cyclic);
    if (in.i4(value))
        setLegacyValue(seq, value);
    if (version >= kWithDetailLevels) {
        in.i4(seq.Blend);
        in.i4(seq.BlendReferenceFrame);
    }
    if (version >= kWithScaleTypes)
        in.i4(seq.ScaleType);

    std::int32_t count = 0;
    if (version >= kWithDetailLevels && in.i4(count)) {
        // The ok() test ends the loop when the stream runs out, however large the stored count is.
        // A count of 0 or less adds nothing.
        for (std::int32_t i = 0; i < count && in.ok(); ++i) {
            LWItemID item = 0;
            // Scenes of versions 4 to 6 stored the item alone, and both channels count as
            // animated. From version 7 on each entry is an item followed by its flags.
            std::int32_t flags = kNodePosition | kNodeRotation;
            if (in.id(item) && (version < kWithNodeChannels || in.i4(flags)))
                addNode(seq, item, flags);
        }
    }
    if (version >= kWithSequenceObjects && in.i4(count)) {
        for (std::int32_t i = 0; i < count && in.ok(); ++i) {
            LWItemID item = 0;
            std::int32_t flags = 0;
            if (in.id(item) && in.i4(flags))
                addObject(seq, item, flags);
        }
    }
    if (version >= kWithTriggers && in.i4(count)) {
        for (std::int32_t i = 0; i < count && in.ok(); ++i) {
            std::int32_t number = 0, frame = 0, state = 0, invert = 0;
            if (in.i4(number) && in.i4(frame) && in.i4(state) && in.i4(invert))
                addTrigger(seq, number, frame, state, invert);
        }
    }
    if (version >= kWithIflMaterials && in.i4(count)) {
        for (std::int32_t i = 0; i < count && in.ok(); ++i) {
            MaterialKey key;
            if (in.i4(key.SystemID) && in.i4(key.CreationTime))
                addIflMaterial(seq, key);
        }
    }
    if (version >= kWithGroundTransform) {
        in.i4(seq.UseGroundTransform);
        for (float& value : seq.GroundTranslation)
            in.fp(value);
    }
}

// The caller must have set LWItemID already, because scenes without detail levels copy it to every
// level.
void readObjectBody(SceneReader& in, ObjectInfo& record, int version) {
    in.str(record.LWName, kNameBuffer);
    in.str(record.KSHName, kNameBuffer);
    in.i4(record.ExportType);
    in.i4(record.GlobalRotation);
    in.i4(record.EncodedNormals);
    if (version < kWithDetailLevels) {
        // Detail levels did not exist: every level shows the object itself.
        record.DetailObject.fill(record.LWItemID);
        return;
    }
    for (int level = 0; level < kMaxDetailLevels; ++level) {
        in.id(record.DetailObject[level]);
        in.str(record.DetailObjectFile[level], kPathBuffer);
        in.i4(record.DetailRotation[level]);
    }
}

// Reads one save set after its name (or, before names were stored, from its
// start).
void readSaveSetBody(SceneReader& in, CLWData& data, int version) {
    // Kept for upgradeOldSceneData(), which later adds nodes to the sequences of versions 1 to 3.
    data.LoadedVersion = version;
    // Older scenes have these two among the preferences, where readPreferences() picks them up.
    if (version >= kWithSaveSets) {
        in.i4(data.ExportMeshesAsNodes);
        in.str(data.MeshNodeExtension, kNameBuffer);
    }
    in.i4(data.CollisionType);
    in.i4(data.CollisionVisible);
    in.fp(data.CollisionComplexity);
    in.i4(data.ExportMaterials);
    in.str(data.KSHFileName, kPathBuffer);
    in.fp(data.ScaleFactor);
    in.i4(data.MinPixelSize);
    if (version >= kWithDetailLevels) {
        in.i4(data.TotalLevelsOfDetail);
        // The panel's lists and editors index the detail arrays by level.
        data.TotalLevelsOfDetail = limitedTotalLevels(data.TotalLevelsOfDetail);
    }
    // Runs no rounds at all before version 4. In versions 4 to 13 a level is one number, its pixel
    // size; from version 14 on the seven billboard and related values follow it.
    for (int level = 0; version >= kWithDetailLevels && level < kMaxDetailLevels; ++level) {
        std::int32_t pixels = 0;
        if (in.i4(pixels))
            setDetailPixelSize(data, level, pixels);
        if (version < kWithBillboards)
            continue;
        in.i4(data.DetailIsBillboard[level]);
        in.i4(data.BillboardEquatorSteps[level]);
        in.i4(data.BillboardPolarSteps[level]);
        in.fp(data.BillboardPolarAngle[level]);
        in.i4(data.BillboardIncludePoles[level]);
        in.i4(data.BillboardDetailLevel[level]);
        in.i4(data.BillboardTextureSize[level]);
    }

    std::int32_t count = 0;
    in.i4(count);
    for (std::int32_t i = 0; i < count && in.ok(); ++i) {
        // The item is read before a record is made, so a stream that ends here adds none. If it
        // ends inside the body, the record is still added with defaults for the rest.
        LWItemID item = 0;
        if (!in.id(item))
            break;
        auto record = std::make_unique<ObjectInfo>();
        record->LWItemID = item;
        readObjectBody(in, *record, version);
        data.ObjectInfoList.push_back(std::move(record));
    }

    // In versions 1 and 2 a save set ends with its objects.
    if (version < kWithSequences)
        return;
    in.i4(data.ExportSequences);
    count = 0;
    in.i4(count);
    for (std::int32_t i = 0; i < count && in.ok(); ++i) {
        std::string name;
        // As with the objects, a sequence is created only once its first value has been read.
        if (!in.str(name, kNameBuffer))
            break;
        auto seq = std::make_unique<SequenceInfo>();
        seq->Name = name;
        readSequenceBody(in, *seq, version);
        data.SequenceList.push_back(std::move(seq));
    }
}

// Also takes the first save set, because some values moved there later. A version 9 scene, for
// example, yields the point type, the initial time, the two node options for that set, the two
// mesh switches and the two bone options, and nothing more.
void readPreferences(SceneReader& in, Preferences& prefs, CLWData& first, int version) {
    in.i4(prefs.PolyPointType);
    if (version >= kWithMorePreferences) {
        in.fp(prefs.InitialTime);
        if (version < kWithSaveSets) {
            // Before save sets these were module-wide; they belong to the
            // one save set of such a scene.
            in.i4(first.ExportMeshesAsNodes);
            in.str(first.MeshNodeExtension, kNameBuffer);
        }
        if (version >= kWithDiscontinuousUVs)
            in.i4(prefs.AllowDiscontinuousUVs);
        if (version >= kWithDoubleSided)
            in.i4(prefs.ExportDoubleSided);
        if (version >= kWithBoneOptions) {
            in.fp(prefs.BoneWeightThreshold);
            in.i4(prefs.UseBoneRest);
        }
        if (version >= kWithSaveSets)
            in.i4(prefs.ActivateSaveSets);
        if (version >= kWithCombinedCollision)
            in.i4(prefs.CombineCollisionMeshes);
    }
    // The preferences are shared by the whole module, so skipping the read would leave whatever
    // they held before. These two are switched off explicitly for scenes that did not store them.
    if (version < kWithSaveSets)
        prefs.ActivateSaveSets = 0;
    if (version < kWithCombinedCollision)
        prefs.CombineCollisionMeshes = 0;
}

} // namespace

void saveSettings(const LWSaveState* state) {
    if (!state)
        return;
    SceneWriter out(*state);
    // The version gets a block of its own so that the loader can judge it before it reads anything
    // else.
    state->beginBlock(state, &kVersionBlock[0], 1);
    out.i4(kSettingsDataVersion);
    state->endBlock(state);

    const Preferences& prefs = modulePreferences();
    // The order from here on is part of the format and must match readPreferences().
    out.i4(prefs.PolyPointType);
    out.fp(prefs.InitialTime);
    out.i4(prefs.AllowDiscontinuousUVs);
    out.i4(prefs.ExportDoubleSided);
    out.fp(prefs.BoneWeightThreshold);
    out.i4(prefs.UseBoneRest);
    out.i4(prefs.ActivateSaveSets);
    out.i4(prefs.CombineCollisionMeshes);

    SaveSetList& sets = moduleSaveSets();
    out.i4(sets.count());
    for (int i = 0; i < sets.count(); ++i) {
        CLWData& data = *sets.at(i);
        // The upgrade builds its node list from the object records, so these are brought up to
        // date first. It also has to run before the set is written, or the sequences would be
        // stored without their added nodes. Saving therefore changes the sets in memory as well.
        refreshObjects(data);
        refreshNames(data);
        upgradeOldSceneData(data);
        writeSaveSet(out, data);
    }
}

void loadSettings(const LWLoadState* state) {
    if (!state)
        return;
    SceneReader in(*state);
    // Everything after this block depends on the version, so without it nothing can be read.
    if (state->findBlock(state, kVersionBlock) != kVersionBlock[0].id) {
        showInfo("Cannot determine version of KSH Exporter data", "");
        return;
    }
    std::int32_t version = 0;
    // The result is kept aside so that the block is closed before either way out.
    bool haveVersion = in.i4(version);
    state->endBlock(state);
    if (!haveVersion) {
        showInfo("Cannot determine version of KSH Exporter data", "");
        return;
    }
    // The layout of a later version is unknown and cannot be skipped value by value, so version 18
    // is refused while 17 loads. No setting has been touched up to here.
    if (version > kSettingsDataVersion) {
        showInfo(
            "Sorry, this scene was saved with a higher KSH Exporter Version and cannot be loaded.",
            (std::string("Please visit ") + credits::kWebSite + " for a newer version of the KSH Exporter.")
                .c_str());
        return;
    }

    SaveSetList& sets = moduleSaveSets();
    // The first set must exist before the preferences are read, since older scenes store part of
    // it among them.
    CLWData* first = sets.at(0);
    if (!first)
        first = sets.create();
    readPreferences(in, modulePreferences(), *first, version);

    // Scenes from before version 13 store no count and hold exactly one set, which keeps the name
    // "Default" below.
    std::int32_t count = 1;
    if (version >= kWithSaveSets)
        in.i4(count);
    for (std::int32_t i = 0; i < count && in.ok(); ++i) {
        std::string name = "Default";
        // The name is read before a set is created, so a stream that ends here leaves no empty set
        // behind.
        if (version >= kWithSaveSets && !in.str(name, kNameBuffer))
            break;
        // The first round fills the set that already took the older preferences; only later rounds
        // create new ones.
        CLWData* data = i == 0 ? first : sets.create();
        if (version >= kWithSaveSets)
            renameSaveSet(*data, name);
        readSaveSetBody(in, *data, version);
    }
}
