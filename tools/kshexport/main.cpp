// kshexport: the exporter from the command line. It runs the module on the
// headless host, as the host would, and exports a scene file, or else the
// embedded demo scene:
//
//   kshexport [SCENE.lws] [-o OUT.ksh] [--quiet] [--sequence NAME:START:END]... [--kam NAME=OUT.kam]...
//             [--content DIR] [--export-all] [--scene-out OUT.lws]
//
// The progress monitor and the host's messages go to standard error.
// Exit codes: 0 written, 1 the export failed (the host's error message or
// the monitor says why), 2 bad arguments.
#include "build/export_command.h"
#include "build/sequence_file_export.h"
#include "demo_scene.h"
#include "headless/host.h"
#include "host/progress.h"
#include "host/services.h"
#include "module_servers.h"
#include "progress_printer.h"
#include "scene_export.h"
#include "settings/node_list.h"
#include "settings/object_list.h"
#include "settings/save_set_list.h"
#include "settings/sequence_info.h"
#include "settings/text.h"

#include <cctype>
#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: kshexport [-o OUT.ksh] [--quiet] [--sequence NAME:START:END]... [--kam NAME=OUT.kam]...\n"
    "       kshexport SCENE.lws [options above] [--content DIR] [--export-all] [--scene-out OUT.lws]\n"
    "\n"
    "Exports a scene file, or else the embedded demo scene, as a Kestrel shape file, and\n"
    "sequences of it as Kestrel sequence files. A scene exports with the exporter's settings\n"
    "stored in it, or else with one default save set.\n"
    "\n"
    "  -o OUT.ksh                  the file to write (default: the scene's name with .ksh, or\n"
    "                              demo.ksh, in the current folder)\n"
    "  --content DIR               the content folder, where the scene's object paths may start\n"
    "  --export-all                export every object of the scene as \"Mesh or Node\"\n"
    "  --scene-out OUT.lws         also write the scene back with the exporter's settings in it\n"
    "  --sequence NAME:START:END   add a sequence from frame START to END (not sampled) that\n"
    "                              animates the position and rotation of every node\n"
    "  --kam NAME=OUT.kam          after the shape, write the sequence NAME (the demo's \"sail\"\n"
    "                              or one added with --sequence) to its own sequence file\n"
    "  --quiet                     show only errors, not the progress monitor and notes\n"
    "  --help                      print this text\n"
    "\n"
    "Exit status: 0 written, 1 the scene could not be loaded or the export failed, 2 usage error.\n";

struct SequenceOption {
    std::string name;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

struct KamOption {
    std::string sequence;
    std::string file;
};

struct Options {
    std::optional<std::string> output;
    std::string scene;
    std::string content;
    std::string sceneOut;
    bool exportAll = false;
    std::vector<SequenceOption> sequences;
    std::vector<KamOption> kams;
    bool quiet = false;
    bool help = false;
};

int usageError(const std::string& problem) {
    std::cerr << "kshexport: " << problem << "\n" << kUsage;
    return kExitUsage;
}

bool parseFrame(std::string_view text, std::int32_t& frame) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, frame);
    return ec == std::errc() && ptr == end && !text.empty();
}

// NAME:START:END; the name may itself hold colons.
std::string parseSequence(std::string_view text, SequenceOption& sequence) {
    const std::size_t second = text.rfind(':');
    const std::size_t first = second == std::string_view::npos || second == 0 ? std::string_view::npos
                                                                              : text.rfind(':', second - 1);
    if (first == std::string_view::npos)
        return "--sequence needs NAME:START:END, not " + std::string(text);
    sequence.name = text.substr(0, first);
    if (sequence.name.empty() || sequence.name.size() > kNameChars)
        return "a sequence name needs 1 to " + std::to_string(kNameChars) + " characters";
    if (!parseFrame(text.substr(first + 1, second - first - 1), sequence.start) ||
        !parseFrame(text.substr(second + 1), sequence.end))
        return "--sequence needs whole frame numbers, not " + std::string(text);
    if (sequence.end <= sequence.start)
        return "the sequence " + sequence.name + " must end after its start frame";
    return {};
}

// NAME=OUT.kam; the file name may hold "=", the sequence name not.
std::string parseKam(std::string_view text, KamOption& kam) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size())
        return "--kam needs NAME=OUT.kam, not " + std::string(text);
    kam.sequence = text.substr(0, equals);
    kam.file = text.substr(equals + 1);
    if (kam.file.size() > kPathChars)
        return "the sequence file name is longer than " + std::to_string(kPathChars) + " characters";
    return {};
}

bool isSceneFileName(std::string_view arg) {
    if (arg.size() < 5 || arg[0] == '-')
        return false;
    std::string extension(arg.substr(arg.size() - 4));
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".lws";
}

// Empty when the arguments are fine, else the problem.
std::string parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc)
                return "-o needs the output file name";
            // An empty name is left to the export's own check, which tells the user.
            options.output = argv[++i];
            if (options.output->size() > kPathChars)
                return "the output file name is longer than " + std::to_string(kPathChars) + " characters";
        } else if (arg == "--content" || arg == "--scene-out") {
            if (i + 1 >= argc || *argv[i + 1] == '\0')
                return std::string(arg) + (arg == "--content" ? " needs a folder" : " needs a file name");
            (arg == "--content" ? options.content : options.sceneOut) = argv[++i];
        } else if (arg == "--export-all") {
            options.exportAll = true;
        } else if (isSceneFileName(arg) && options.scene.empty()) {
            options.scene = arg;
        } else if (arg == "--sequence" || arg == "--kam") {
            if (i + 1 >= argc)
                return std::string(arg) + " needs a value";
            std::string problem;
            if (arg == "--sequence")
                problem = parseSequence(argv[++i], options.sequences.emplace_back());
            else
                problem = parseKam(argv[++i], options.kams.emplace_back());
            if (!problem.empty())
                return problem;
        } else {
            return "unknown argument " + std::string(arg);
        }
    }
    if (options.scene.empty() && (options.exportAll || !options.content.empty() || !options.sceneOut.empty()))
        return "--content, --export-all and --scene-out need a scene file";
    return {};
}

// The scene and the module's save sets, as the host has them when the user
// exports: the save set to export, or nullptr when the scene could not be
// loaded (standard error says why).
CLWData* prepareScene(headless::Host& host, const Options& options, SceneFile& scene,
                      KestrelDemo::DemoItems& demo) {
    if (options.scene.empty()) {
        demo = KestrelDemo::buildDemoScene(host.scene());
        CLWData* data = moduleSaveSets().create();
        refreshObjects(*data);
        KestrelDemo::configureDemoSaveSet(*data, demo, options.output.value_or("demo.ksh"));
        return data;
    }
    std::vector<std::string> notes;
    const std::string error = scene.load(host, options.scene, options.content, notes);
    if (!options.quiet || !error.empty())
        for (const std::string& note : notes)
            std::cerr << "info: " << note << '\n';
    if (!error.empty()) {
        std::cerr << "error: " << error << '\n';
        return nullptr;
    }
    CLWData* data = moduleSaveSets().active();
    refreshObjects(*data);
    if (options.exportAll)
        exportEveryObject(*data);
    setPath(data->KSHFileName, options.output.value_or(scene.defaultOutput()));
    return data;
}

// A sequence over every node of the node list, each flagged for position
// and rotation; "Root" stands for no item and is left out.
void addSequence(CLWData& data, const SequenceOption& option) {
    SequenceInfo& seq = *sequenceAt(data.SequenceList, newSequence(data.SequenceList));
    setName(seq.Name, option.name);
    setStartFrame(seq, option.start);
    setEndFrame(seq, option.end);
    acquireNodeList(data);
    for (const NodeInfo& node : data.NodeList)
        if (node.ItemID != 0)
            addNode(seq, node.ItemID, kNodePosition | kNodeRotation);
    releaseNodeList(data);
    data.ExportSequences = 1;
}

// The index of the first sequence of that name, -1 when there is none.
int sequenceNamed(const CLWData& data, const std::string& name) {
    for (int i = 0; i < sequenceCount(data.SequenceList); ++i)
        if (sequenceAt(data.SequenceList, i)->Name == name)
            return i;
    return -1;
}

// As the sequence file dialog does it: the sequence's own file name, and a
// monitor around the export.
bool exportKam(CLWData& data, int index, const std::string& file, std::string& problem) {
    setPath(sequenceAt(data.SequenceList, index)->KAMFileName, file);
    openProgress("Exporting KAM File", LWLMON_REVIEW | LWLMON_IMMEDIATE, 5, "Starting...");
    const bool written = exportSequenceFile(data, index, problem);
    closeProgress();
    return written;
}

void printErrors(const headless::Host& host) {
    for (const headless::Message& m : host.messages()) {
        if (m.kind != headless::Message::Kind::Error)
            continue;
        std::cerr << "error: " << m.line1 << '\n';
        if (!m.line2.empty())
            std::cerr << "    " << m.line2 << '\n';
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (std::string problem = parse(argc, argv, options); !problem.empty())
        return usageError(problem);
    if (options.help) {
        std::cout << kUsage;
        return kExitWritten;
    }

    // What the host does before it calls the export: the module's service
    // tables, the scene, the save sets and their object records.
    headless::Host host;
    if (acquireHostServices(headless::Host::global()) != AFUNC_OK) {
        std::cerr << "kshexport: the module could not obtain the host's services\n";
        return kExitFailed;
    }
    registerModuleServers(host);
    SceneFile scene;
    KestrelDemo::DemoItems items;
    CLWData* data = prepareScene(host, options, scene, items);
    if (data == nullptr) {
        moduleSaveSets().destroyAll();
        resetHostServices();
        return kExitFailed;
    }
    for (const SequenceOption& sequence : options.sequences)
        addSequence(*data, sequence);
    std::vector<int> kamSequences;
    for (const KamOption& kam : options.kams) {
        kamSequences.push_back(sequenceNamed(*data, kam.sequence));
        if (kamSequences.back() < 0) {
            moduleSaveSets().destroyAll();
            resetHostServices();
            return usageError("there is no sequence named " + kam.sequence);
        }
    }

    if (!options.sceneOut.empty()) {
        if (std::string error = scene.writeWithSettings(options.sceneOut); !error.empty()) {
            std::cerr << "error: " << error << '\n';
            moduleSaveSets().destroyAll();
            resetHostServices();
            return kExitFailed;
        }
    }

    std::unique_ptr<ProgressPrinter> printer;
    std::ostream echo(nullptr);
    if (!options.quiet) {
        printer = std::make_unique<ProgressPrinter>(std::cerr, ::isatty(STDERR_FILENO) == 1);
        echo.rdbuf(printer.get());
        host.setEcho(&echo);
    }
    bool ok = exportShapeFile(*data) == ExportResult::Written;
    std::vector<std::string> kamProblems;
    for (std::size_t k = 0; ok && k < options.kams.size(); ++k) {
        std::string problem;
        if (!exportKam(*data, kamSequences[k], options.kams[k].file, problem))
            kamProblems.push_back(problem);
    }
    host.setEcho(nullptr);
    if (printer) {
        printer->finish();
    } else {
        printErrors(host);
        for (const std::string& problem : kamProblems)
            std::cerr << "error: ERROR SAVING KAM FILE!\n    " << problem << '\n';
    }

    moduleSaveSets().destroyAll();
    resetHostServices();
    return ok && kamProblems.empty() ? kExitWritten : kExitFailed;
}
