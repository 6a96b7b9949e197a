// Writes the seeds that come from the module itself: the shape and sequence
// files the exporter writes for the demo scene with a few sets of sequences;
// the demo scene's exporter data, material attributes and sequence display
// settings, each through both save states; the hand-built demo shape as a
// shape file; given a sample scene, that scene with the exporter's data put
// in as a master block; and the large objects and scenes of
// structured_seeds.h.
//
//   fuzz_seed_writer SEEDS_DIR [SAMPLE_SCENE.lws]
//
// Each seed goes to SEEDS_DIR/<target>/<name>. Exit 0 when every seed was
// written.
#include "build/export_command.h"
#include "build/sequence_file_export.h"
#include "headless/host.h"
#include "headless/lws/lws_reader.h"
#include "headless/lws/lws_writer.h"
#include "headless/state.h"
#include "host/progress.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "plugins/sequence_display.h"
#include "settings/node_list.h"
#include "settings/object_list.h"
#include "settings/persistence.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"
#include "settings/sequence_info.h"
#include "settings/text.h"
#include "shape/shape_writer.h"
#include "structured_seeds.h"
#include "support/demo_scene.h"
#include "support/format_sample.h"
#include "support/ik_channel_creator_server.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using headless::Encoding;
using headless::SaveStream;

// Set from the first argument in main before the first seed is written; the seed functions build
// their paths under it.
fs::path g_root;
// A seed that fails adds to this count and the run goes on, so one run reports as many problems as
// it can; main turns a count above zero into exit code 1.
int g_failures = 0;

void writeSeed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = g_root / target;
    std::error_code ec;
    // The error code is not looked at here: if the folder is missing, the stream below does not
    // open, the write leaves it failed, and the one test after it reports the path.
    fs::create_directories(folder, ec);
    // Binary mode keeps the bytes as they are; text mode would change line ends on Windows.
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "fuzz_seed_writer: cannot write " << (folder / name).string() << "\n";
        ++g_failures;
    }
}

// Keeps the two encodings of one seed from overwriting each other: "empty" becomes empty.bin and
// empty.txt.
const char* suffix(Encoding encoding) {
    return encoding == Encoding::Binary ? ".bin" : ".txt";
}

// One seed per encoding of what `save` writes.
void writeBoth(const std::string& target, const std::string& name,
               const std::function<void(const LWSaveState*)>& save) {
    // `save` runs twice, each time into a fresh stream, so it must write the same state again when
    // called a second time.
    for (Encoding encoding : {Encoding::Binary, Encoding::Text}) {
        SaveStream out(encoding);
        save(out.state());
        writeSeed(target, name + suffix(encoding), out.bytes());
    }
}

// The three seeds build on each other: no save set, then the demo's, then the demo's with a second
// one beside it. The order of the writes therefore decides what each seed holds.
void settingsSeeds(const KestrelDemo::DemoItems& items) {
    // Relies on the list of save sets being empty on entry, which exportSeeds ensures by
    // destroying them at its end.
    writeBoth("settings", "empty", saveSettings);

    CLWData* data = moduleSaveSets().create();
    refreshObjects(*data);
    KestrelDemo::configureDemoSaveSet(*data, items, "demo.ksh");
    writeBoth("settings", "demo", saveSettings);

    // A second save set with a longer sequence list.
    CLWData* second = moduleSaveSets().create();
    refreshObjects(*second);
    KestrelDemo::configureDemoSaveSet(*second, items, "second.ksh");
    // newSequence gives an index, which sequenceAt turns into the record. The reference is used
    // only while no other sequence is added to the list.
    SequenceInfo& walk = *sequenceAt(second->SequenceList, newSequence(second->SequenceList));
    setName(walk.Name, "walk");
    setStartFrame(walk, 3);
    setEndFrame(walk, 40);
    addTrigger(walk, 2, 10, 0, 1);
    // Nothing in this file sets this preference back, so what is saved later in the run, as in
    // sceneSeed, is saved with it on.
    modulePreferences().ActivateSaveSets = 1;
    writeBoth("settings", "two_sets", saveSettings);
    moduleSaveSets().destroyAll();
}

void materialSeeds() {
    // Takes the attribute instances that exist at this point, numbered from zero as demo0, demo1
    // and so on; with none, the loop writes nothing.
    for (int i = 0; i < materialAttributesCount(); ++i) {
        const CLWESData& attributes = *materialAttributesAt(i);
        writeBoth("material_attributes", "demo" + std::to_string(i),
                  [&](const LWSaveState* state) { attributes.save(*state); });
    }
    CLWESData plain;
    plain.DetailScale = 0.5f;
    plain.DetailEnvironmentMapped = 1;
    plain.NoMipMaps = 1;
    writeBoth("material_attributes", "detail", [&](const LWSaveState* state) { plain.save(*state); });
    // The oldest layout: the version and the three first options only.
    writeBoth("material_attributes", "version1", [](const LWSaveState* state) {
        // Sent straight to the state and not through CLWESData::save, to get the short layout:
        // version 1, then the option values 2, 1 and 0, with nothing after them.
        const std::int32_t values[4] = {1, 2, 1, 0};
        state->writeI4(state, values, 4);
    });
}

void sequenceDisplaySeeds() {
    CLWACOData display;
    writeBoth("sequence_display", "default", [&](const LWSaveState* state) { display.save(*state); });
    // The same object is changed after "default" is written, so that seed has to come first.
    display.m_iJustification = LWJUST_RIGHT;
    display.m_dTextPosition = 1.25;
    // 0.2 has no exact float form, unlike 1.25 above, so this seed covers a value that changes
    // slightly when a double is kept as a float.
    display.m_dLineSpacing = 0.2;
    writeBoth("sequence_display", "right", [&](const LWSaveState* state) { display.save(*state); });
    writeBoth("sequence_display", "version1", [](const LWSaveState* state) {
        // Two integers, then a single float: the stream ends after the text position and carries
        // no line spacing.
        const std::int32_t header[2] = {1, LWJUST_LEFT};
        state->writeI4(state, header, 2);
        const float position = -0.5f;
        state->writeFP(state, &position, 1);
    });
}

// Adds a sequence over the given frames to the save set and gives it the position and rotation of
// each node that stands for a scene item.
void addSequence(CLWData& data, const std::string& name, std::int32_t start, std::int32_t end) {
    SequenceInfo& seq = *sequenceAt(data.SequenceList, newSequence(data.SequenceList));
    setName(seq.Name, name);
    setStartFrame(seq, start);
    setEndFrame(seq, end);
    // The node list is read only between this call and releaseNodeList, so the loop must stay
    // inside the pair. Nodes whose ItemID is 0 have no scene item to add and are skipped.
    acquireNodeList(data);
    for (const NodeInfo& node : data.NodeList)
        if (node.ItemID != 0)
            addNode(seq, node.ItemID, kNodePosition | kNodeRotation);
    releaseNodeList(data);
    // Switches sequence export on for the whole save set; a run that adds no sequence keeps what
    // configureDemoSaveSet left.
    data.ExportSequences = 1;
}

// Gives the index of the first sequence with exactly this name, or -1 when there is none; with
// duplicate names the earlier one wins.
int sequenceNamed(const CLWData& data, const std::string& name) {
    for (int i = 0; i < sequenceCount(data.SequenceList); ++i)
        if (sequenceAt(data.SequenceList, i)->Name == name)
            return i;
    return -1;
}

// The demo scene exported as the export button and the sequence file
// dialog do it: the shape file, then each listed sequence to its own file.
void exportSeeds(headless::Host& host, const KestrelDemo::DemoItems& items) {
    struct Added {
        const char* name;
        std::int32_t start, end;
    };
    // One export: the shape file's name, the sequences added to the demo's own, and the names of
    // those that also get a file of their own. Each name in `kams` must be in the sequence list by
    // then, since its index is used directly.
    struct Run {
        const char* shape;
        std::vector<Added> added;
        std::vector<const char*> kams;
    };
    // The first run adds nothing, so "sail" has to come from the demo save set. The others vary
    // the range: "blink" goes from frame 4 to 5, a single step, while "back" goes from -6 to 2,
    // crossing zero over the same eight steps as "walk" from 0 to 8.
    const Run runs[] = {
        {"demo.ksh", {}, {"sail"}},
        {"one_frame.ksh", {{"blink", 4, 5}}, {"blink"}},
        {"three_sequences.ksh", {{"walk", 0, 8}, {"back", -6, 2}}, {"walk", "back"}},
    };
    const fs::path shapes = g_root / "kshinfo_shape";
    const fs::path sequences = g_root / "kshinfo_sequence";
    std::error_code ec;
    // The exporters are handed full paths and do not go through writeSeed, so the folders are made
    // here first.
    fs::create_directories(shapes, ec);
    fs::create_directories(sequences, ec);
    for (const Run& run : runs) {
        // Each run starts from a single new save set, so sequences added for one shape do not turn
        // up in the next.
        moduleSaveSets().destroyAll();
        CLWData& data = *moduleSaveSets().create();
        refreshObjects(data);
        KestrelDemo::configureDemoSaveSet(data, items, (shapes / run.shape).string());
        for (const Added& added : run.added)
            addSequence(data, added.name, added.start, added.end);
        // The result alone does not say what went wrong, so the messages the host collected are
        // printed with it.
        if (exportShapeFile(data) != ExportResult::Written) {
            std::cerr << "fuzz_seed_writer: the export of " << run.shape << " failed\n";
            for (const headless::Message& m : host.messages())
                std::cerr << "    " << m.line1 << " " << m.line2 << "\n";
            ++g_failures;
            // Skips the run's sequence files too, so a failed shape counts as one failure however
            // many names `kams` holds.
            continue;
        }
        for (const char* name : run.kams) {
            const int index = sequenceNamed(data, name);
            // The target path is stored in the sequence's own record; exportSequenceFile gets only
            // the save set and the index.
            setPath(sequenceAt(data.SequenceList, index)->KAMFileName,
                    (sequences / (std::string(name) + ".kam")).string());
            openProgress("Exporting KAM File", LWLMON_REVIEW | LWLMON_IMMEDIATE, 5, "Starting...");
            std::string problem;
            const bool written = exportSequenceFile(data, index, problem);
            // Closed before the result is looked at, so the monitor is closed on success and on
            // failure alike.
            closeProgress();
            if (!written) {
                std::cerr << "fuzz_seed_writer: the sequence file of " << name << ": " << problem << "\n";
                ++g_failures;
            }
        }
    }
    // Leaves no save set behind, which the "empty" settings seed needs.
    moduleSaveSets().destroyAll();
    host.clearRecords();
}

void shapeSeed() {
    const fs::path folder = g_root / "kshinfo_shape";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::ofstream out(folder / "format_sample.ksh", std::ios::binary);
    // writeShape writes into the open stream and returns a result with a message, so this seed
    // reports its own failure and does not use writeSeed.
    const KSH::WriteResult written = KSH::writeShape(kestrel_test::buildFormatSample(), out);
    if (!written) {
        std::cerr << "fuzz_seed_writer: the demo shape: " << written.message << "\n";
        ++g_failures;
    }
}

// The sample scene with the demo's exporter data as the host saves a
// master handler's: a text save state as the block's lines.
void sceneSeed(const KestrelDemo::DemoItems& items, const fs::path& sample) {
    std::ifstream in(sample, std::ios::binary);
    // Stream buffer iterators copy each character, white space and line ends included. A sample
    // that cannot be opened gives an empty text, which is then left to readLws to judge.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const headless::lws::ReadResult scene = headless::lws::readLws(text, sample.filename().string());
    if (!scene.ok()) {
        std::cerr << "fuzz_seed_writer: " << scene.error << "\n";
        ++g_failures;
        return;
    }
    // The save set is needed only until saveSettings has filled the stream; it is destroyed before
    // the block is built from the bytes.
    CLWData* data = moduleSaveSets().create();
    refreshObjects(*data);
    KestrelDemo::configureDemoSaveSet(*data, items, "demo.ksh");
    SaveStream out(Encoding::Text);
    saveSettings(out.state());
    moduleSaveSets().destroyAll();

    headless::lws::PluginBlock block;
    block.className = "MasterHandler";
    block.server = "KestrelKSHExporter";
    // A scene file is text, hence the text encoding above; its output is split into the lines the
    // block holds.
    block.lines = headless::lws::linesOfStateText(out.bytes());
    const headless::lws::WriteResult written = headless::lws::writeLws(*scene.scene, block);
    if (!written.ok()) {
        std::cerr << "fuzz_seed_writer: " << written.error << "\n";
        ++g_failures;
        return;
    }
    // The prefix keeps the sample's own name visible: demo.lws becomes exporter_demo.lws in the
    // lws folder.
    writeSeed("lws", "exporter_" + sample.filename().string(), written.text);
}

} // namespace

// Exit code 2 means wrong arguments, 1 that the host's services or at least one seed failed, 0
// that all went well.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: fuzz_seed_writer SEEDS_DIR [SAMPLE_SCENE.lws]\n";
        return 2;
    }
    g_root = argv[1];

    headless::Host host;
    const KestrelDemo::DemoItems items = KestrelDemo::buildDemoScene(host.scene());
    // Has to succeed before any seed is made, since the seed functions run the module's own code
    // against this host.
    if (acquireHostServices(headless::Host::global()) != AFUNC_OK) {
        std::cerr << "fuzz_seed_writer: the module could not obtain the host's services\n";
        return 1;
    }
    registerIKChannelCreatorServer(host);
    // Runs before settingsSeeds, which counts on the empty list of save sets it leaves.
    exportSeeds(host, items);
    settingsSeeds(items);
    materialSeeds();
    sequenceDisplaySeeds();
    shapeSeed();
    if (argc == 3)
        sceneSeed(items, argv[2]);
    for (const StructuredSeed& seed : structuredSeeds()) {
        if (seed.bytes.empty()) {
            // A structured seed without bytes counts as a failure, but its file is still written,
            // so the exit code is what tells of it.
            std::cerr << "fuzz_seed_writer: no bytes for " << seed.name << "\n";
            ++g_failures;
        }
        writeSeed(seed.target, seed.name, seed.bytes);
    }

    // The save sets go first, while the host's services are still held.
    moduleSaveSets().destroyAll();
    resetHostServices();
    return g_failures == 0 ? 0 : 1;
}
