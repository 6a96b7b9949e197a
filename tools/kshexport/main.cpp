// kshexport: the exporter from the command line. It runs the exporter's
// plug-in file on the headless host, as the host would, and exports a scene
// file, or else the embedded demo scene:
//
//   kshexport [SCENE.lws | OBJECT.lwo] [-o OUT.ksh] [--quiet] [--sequence NAME:START:END]... [--kam
//   NAME=OUT.kam]...
//             [--content DIR] [--export-all] [--scene-out OUT.lws] [--plugin FILE.p]
//             [--panel TAB[/SUBPAGE] --panel-png OUT.png]
//
// The plug-in file is the one installed beside the program (or in the
// install's lib/kestrel, else the one the build made), unless --plugin names
// another. An object file exports as a scene of its own layers. The exporter's master
// comes from the scene's exporter block, or is added new; every choice of
// the command line is then made on the exporter's panel, and the export
// runs as the user runs it there ("Export KSH File", and the sequence file
// dialog for each --kam).
//
// The progress monitor and the host's messages go to standard error.
// Exit codes: 0 written, 1 the export failed (the host's error message or
// the monitor says why), 2 bad arguments.
#include "base/escaped_text.h"
#include "demo_exporter.h"
#include "depfile.h"
#include "exporter_texts.h"
#include "headless/host.h"
#include "input_kind.h"
#include "left_out.h"
#include "output_check.h"
#include "panel_driver.h"
#include "panel_page_picture.h"
#include "plugin_location.h"
#include "progress_printer.h"
#include "scene_export.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The longest names and paths the exporter's fields hold.
constexpr std::size_t kNameChars = 255;
constexpr std::size_t kPathChars = 1023;

constexpr int kExitWritten = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

#ifndef KESTREL_VERSION
#define KESTREL_VERSION "unknown"
#endif

constexpr const char* kUsage =
    "usage: kshexport [-o OUT.ksh] [--quiet] [--sequence NAME:START:END]... [--kam NAME=OUT.kam]...\n"
    "                 [--plugin FILE.p] [--panel TAB[/SUBPAGE] --panel-png OUT.png]\n"
    "       kshexport SCENE.lws [options above] [--content DIR] [--export-all] [--scene-out OUT.lws]\n"
    "       kshexport OBJECT.lwo [options above] [--scene-out OUT.lws]\n"
    "\n"
    "Exports a scene file, an object file, or else the embedded demo scene, as a Kestrel shape\n"
    "file, and sequences of it as Kestrel sequence files. A scene exports with the exporter's\n"
    "settings stored in it; a scene without them, and an object file (each layer an item at its\n"
    "pivot), export every object. The kind of input is read from the file's first bytes.\n"
    "\n"
    "  -o OUT.ksh                  the file to write (default: the input's name with .ksh, or\n"
    "                              demo.ksh, in the current folder)\n"
    "  --content DIR               the content folder, where the scene's object paths may start\n"
    "  --export-all                export every object of the scene as \"Mesh or Node\"\n"
    "  --scene-out OUT.lws         also write the scene back with the exporter's settings in it\n"
    "  --sequence NAME:START:END   add a sequence from frame START to END (not sampled) that\n"
    "                              animates the position and rotation of every node\n"
    "  --kam NAME=OUT.kam          after the shape, write the sequence NAME (the demo's \"sail\"\n"
    "                              or one added with --sequence) to its own sequence file\n"
    "  --plugin FILE.p             the exporter's plug-in file to run (default: the\n"
    "                              KestrelKSHExporter.p installed beside kshexport)\n"
    "  --panel TAB                 before the export, draw the exporter's panel on that tab\n"
    "                              (or a sub-page of the Animation tab, \"Animation/Triggers\")\n"
    "  --panel-png OUT.png         the picture --panel writes (--panel defaults to Global)\n"
    "  --depfile OUT.d             after a successful export, write the files read (scene,\n"
    "                              objects, images, plug-in file) as a Make-syntax dependency\n"
    "                              file of the files written, for Make and Ninja\n"
    "  --quiet                     show only errors and warnings, not the progress monitor and notes\n"
    "  --version                   print the versions of kshexport and of the plug-in file\n"
    "  --help                      print this text\n"
    "\n"
    "Exit status: 0 written, 1 the input could not be loaded or the export failed, 2 usage error.\n";

struct KamOption {
    std::string sequence;
    std::string file;
};

struct Options {
    std::optional<std::string> output;
    std::string scene; // the input file: a scene or an object
    std::string content;
    std::string sceneOut;
    std::string plugin; // empty: the default file
    std::string panelPage;
    std::string panelPicture;
    std::string depfile;
    bool exportAll = false;
    std::vector<PanelSequence> sequences;
    std::vector<KamOption> kams;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

int usageError(const std::string& problem) {
    std::cerr << "kshexport: " << problem << "\ntry 'kshexport --help'\n";
    return kExitUsage;
}

bool parseFrame(std::string_view text, std::int32_t& frame) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, frame);
    return ec == std::errc() && ptr == end && !text.empty();
}

// NAME:START:END; the name may itself hold colons.
std::string parseSequence(std::string_view text, PanelSequence& sequence) {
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

// Empty when the arguments are fine, else the problem.
std::string parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc)
                return "-o needs the output file name";
            // An empty name is left to the export's own check, which tells the user.
            options.output = argv[++i];
            if (options.output->size() > kPathChars)
                return "the output file name is longer than " + std::to_string(kPathChars) + " characters";
        } else if (arg == "--plugin") {
            if (i + 1 >= argc || *argv[i + 1] == '\0')
                return "--plugin needs the exporter's plug-in file";
            options.plugin = argv[++i];
        } else if (arg == "--content" || arg == "--scene-out") {
            if (i + 1 >= argc || *argv[i + 1] == '\0')
                return std::string(arg) + (arg == "--content" ? " needs a folder" : " needs a file name");
            (arg == "--content" ? options.content : options.sceneOut) = argv[++i];
        } else if (arg == "--panel" || arg == "--panel-png") {
            if (i + 1 >= argc || *argv[i + 1] == '\0')
                return std::string(arg) + (arg == "--panel" ? " needs a tab" : " needs a file name");
            (arg == "--panel" ? options.panelPage : options.panelPicture) = argv[++i];
        } else if (arg == "--depfile") {
            if (i + 1 >= argc || *argv[i + 1] == '\0')
                return "--depfile needs a file name";
            options.depfile = argv[++i];
        } else if (arg == "--export-all") {
            options.exportAll = true;
        } else if (!arg.empty() && arg[0] != '-') {
            if (!options.scene.empty())
                return "one input file at a time: " + options.scene + " and " + std::string(arg);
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
    if (std::error_code error; !options.content.empty() && !fs::is_directory(options.content, error))
        return "the content folder " + options.content + " is not a folder";
    if (!options.panelPage.empty() && options.panelPicture.empty())
        return "--panel needs --panel-png, the picture to write";
    if (!options.panelPicture.empty() && options.panelPage.empty())
        options.panelPage = kestrel_texts::kGlobalTab;
    return {};
}

// The plug-in file to run: the one asked for, else the installed one, else
// the one the build made.
std::string pluginFile(const Options& options) {
    return exporterPluginFile(options.plugin);
}

// The scene with the exporter's master, as the host has them when the user
// opens the exporter: false when the scene could not be loaded (standard
// error says why). `output` gets the file to write.
bool prepareScene(headless::Host& host, const Options& options, SceneFile& scene, std::string& output) {
    std::string error;
    if (options.scene.empty()) {
        KestrelDemo::DemoItems items;
        error = KestrelDemo::setUpDemoForExporter(host, items);
        output = options.output.value_or("demo.ksh");
    } else {
        std::vector<std::string> notes;
        std::string kind;
        switch (inputKind(options.scene, kind)) {
        case InputKind::Scene:
            error = scene.load(host, KestrelDemo::kExporterServer, options.scene, options.content, notes);
            break;
        case InputKind::Object:
            error = scene.loadObject(host, KestrelDemo::kExporterServer, options.scene, notes);
            break;
        case InputKind::Other:
            error = kind;
            break;
        }
        if (!options.quiet || !error.empty())
            for (const std::string& note : notes)
                std::cerr << "info: " << base::escapedText(note) << '\n';
        output = options.output.value_or(scene.defaultOutput());
    }
    if (!error.empty()) {
        std::cerr << "error: " << base::escapedText(error) << '\n';
        return false;
    }
    return true;
}

// The files the run writes, the shape file once it is known.
std::vector<RunFile> outputsOf(const Options& options, const std::optional<std::string>& shape) {
    std::vector<RunFile> files;
    if (shape)
        files.push_back({options.output ? "-o" : "the shape file", *shape});
    for (const KamOption& kam : options.kams)
        files.push_back({"--kam", kam.file});
    if (!options.sceneOut.empty())
        files.push_back({"--scene-out", options.sceneOut});
    if (!options.panelPicture.empty())
        files.push_back({"--panel-png", options.panelPicture});
    if (!options.depfile.empty())
        files.push_back({"--depfile", options.depfile});
    return files;
}

// The files the run reads: the plug-in file, the scene, and once the scene
// is loaded the object files it loaded.
std::vector<RunFile> inputsOf(const Options& options, const std::string& plugin, const headless::Host* host) {
    std::vector<RunFile> files{{"the plug-in file", plugin}};
    if (!options.scene.empty())
        files.push_back({"the scene", options.scene});
    if (host)
        for (const headless::Item& item : host->scene().items)
            if (!item.fileName.empty())
                files.push_back({"the object file", item.fileName});
    return files;
}

// The row of the first sequence of that name once the command line's
// sequences are added after those the panel showed; -1 when there is none.
int sequenceRow(const PanelSurvey& seen, const std::vector<PanelSequence>& added, const std::string& name) {
    int row = 0;
    for (const std::string& shown : seen.sequences) {
        if (shown == name)
            return row;
        ++row;
    }
    for (const PanelSequence& sequence : added) {
        if (sequence.name == name)
            return row;
        ++row;
    }
    return -1;
}

int printVersion(const Options& options) {
    std::cout << "kshexport " KESTREL_VERSION "\n";
    headless::Host host;
    const std::string plugin = pluginFile(options);
    if (!host.loadPlugin(plugin)) {
        std::cout << "plug-in file: " << plugin << " (cannot be loaded)\n";
        return kExitFailed;
    }
    std::string build;
    for (const auto& file : host.plugins())
        for (const headless::ServerInfo& server : file->servers())
            if (server.name == KestrelDemo::kExporterServer && !server.version.empty())
                build = server.version;
    std::cout << "plug-in file: " << plugin << " (" << KestrelDemo::kExporterServer << " "
              << (build.empty() ? "of unknown version" : build) << ")\n";
    return kExitWritten;
}

void printErrors(const std::vector<headless::Message>& errors) {
    for (const headless::Message& m : errors) {
        std::cerr << "error: " << base::escapedText(m.line1) << '\n';
        if (!m.line2.empty())
            std::cerr << "    " << base::escapedText(m.line2) << '\n';
    }
}

// A panel run that did not go as the command line meant: what the panel
// refused and what a monitor reported as failed (always shown), and the
// exporter's errors (shown here when quiet; otherwise the host echoed them as
// they came). True when it went well.
bool reported(const PanelRun& run, bool quiet) {
    for (const std::string& refused : run.refused)
        std::cerr << "error: the exporter's panel did not take: " << base::escapedText(refused) << '\n';
    if (quiet)
        printErrors(run.errors);
    printErrors(run.failures);
    return run.ok();
}

// The outputs are written and closed: freeing the scene and the plug-in's
// data now would only hand back memory the system takes back at once anyway
// (a tenth of a large export's time). Under the leak checker the process
// ends as usual, so that leaks are still found.
#if defined(__SANITIZE_ADDRESS__)
#define KSHEXPORT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KSHEXPORT_LEAK_CHECKED 1
#endif
#endif
int endWithoutFreeing(int code) {
#ifndef KSHEXPORT_LEAK_CHECKED
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(code);
#endif
    return code;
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
    if (options.version)
        return printVersion(options);

    // What the host does before the user opens the exporter: the plug-in
    // file, the scene and the exporter's master in it.
    headless::Host host;
    const std::string plugin = pluginFile(options);
    // Nothing is read or written while an output names an input or another output.
    if (std::string clash =
            clashingFiles(outputsOf(options, options.output), inputsOf(options, plugin, nullptr));
        !clash.empty())
        return usageError(clash);
    if (!host.loadPlugin(plugin)) {
        // The host's message names the file and says why.
        std::cerr << "kshexport: "
                  << (host.messages().empty() ? "cannot load the plug-in file " + plugin
                                              : host.messages().back().line1)
                  << '\n';
        return kExitFailed;
    }
    SceneFile scene;
    std::string output;
    if (!prepareScene(host, options, scene, output))
        return kExitFailed;
    // A scene made without the exporter, and an object on its own, hold no
    // choice of what to export: everything is.
    bool exportAll = options.exportAll;
    if (!options.scene.empty() && !scene.hadExporterData() && !exportAll) {
        exportAll = true;
        if (!options.quiet)
            std::cerr << "info: " << base::escapedText(options.scene)
                      << " holds no exporter settings: every object is exported as \"Mesh or Node\"\n";
    }
    // The default shape file and the object files are known now; still nothing is written.
    if (std::string clash = clashingFiles(outputsOf(options, output), inputsOf(options, plugin, &host));
        !clash.empty())
        return usageError(clash);

    PanelDriver panel(host);
    PanelRun opened;
    const PanelSurvey seen = panel.survey(opened);
    if (!reported(opened, options.quiet))
        return kExitFailed;
    std::vector<int> kamRows;
    for (const KamOption& kam : options.kams) {
        kamRows.push_back(sequenceRow(seen, options.sequences, kam.sequence));
        if (kamRows.back() < 0)
            return usageError("there is no sequence named " + kam.sequence);
    }
    if (!reported(panel.configure(output, exportAll, seen.objects, options.sequences), options.quiet))
        return kExitFailed;
    // The save set now holds every choice of the command line; whatever else
    // is done with the panel before the export (another opening through
    // PanelDriver) goes here.
    if (!options.panelPicture.empty()) {
        const PanelPictureOutcome drawn =
            writePanelPicture(host, panelPage(options.panelPage), options.panelPicture);
        if (drawn.kind == PanelPictureOutcome::Kind::NoSuchPage)
            return usageError(drawn.problem);
        if (drawn.kind == PanelPictureOutcome::Kind::Failed) {
            std::cerr << "error: " << base::escapedText(drawn.problem) << '\n';
            return kExitFailed;
        }
    }

    if (!options.sceneOut.empty()) {
        if (std::string error = scene.writeWithSettings(host, options.sceneOut); !error.empty()) {
            std::cerr << "error: " << base::escapedText(error) << '\n';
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
    std::vector<PanelRun> runs{panel.exportShape()};
    for (std::size_t k = 0; runs.front().ok() && k < options.kams.size(); ++k)
        runs.push_back(panel.exportSequenceFile(kamRows[k], options.kams[k].file));
    host.setEcho(nullptr);
    if (printer)
        printer->finish();
    for (const std::string& warning : leftOutWarnings(host))
        std::cerr << warning << '\n';
    bool ok = true;
    for (const PanelRun& run : runs)
        ok = reported(run, options.quiet) && ok;
    if (ok && !options.depfile.empty()) {
        std::vector<std::string> written{output};
        for (const KamOption& kam : options.kams)
            written.push_back(kam.file);
        ok = writeExportDepfile(host, options.depfile, written, options.content);
    }
    return endWithoutFreeing(ok ? kExitWritten : kExitFailed);
}
