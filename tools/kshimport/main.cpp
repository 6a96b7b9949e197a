// kshimport: a shape file back into the host's files. It reads the shape
// (and sequence files) with kshinfo's reader, which checks every count and
// index as for any hostile file, and writes a scene file with the
// exporter's settings in it and one object file per object and detail
// level, in a folder beside the scene:
//
//   kshimport SHAPE.ksh [-o OUT.lws] [--kam FILE.kam]... [--plugin FILE.p] [--quiet]
//
// The scene is loaded into the headless host with the exporter's plug-in
// file (the one installed beside this program, else the one the build
// made), and its block is the one the exporter saves for the settings.
//
// What the host's files cannot hold is listed as "info:" lines. Exit codes:
// 0 written, 1 a file could not be read or written, 2 bad arguments.
#include "base/safe_output.h"
#include "exporter_settings.h"
#include "headless/lwo2/lwo2_writer.h"
#include "headless/lws/lws_reader.h"
#include "import_plan.h"
#include "output_check.h"
#include "plugin_location.h"
#include "scene_text.h"
#include "sequence_file_reader.h"
#include "settings_block.h"
#include "shape_file_reader.h"
#include "whole_file.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kExitWritten = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The host loads at most this many items into one scene.
constexpr std::size_t kMostSceneItems = 4096;

constexpr const char* kUsage =
    "usage: kshimport SHAPE.ksh [-o OUT.lws] [--kam FILE.kam]... [--plugin FILE.p] [--quiet]\n"
    "\n"
    "Writes a Kestrel shape file back as a scene file and object files that the host loads,\n"
    "with the exporter's settings that export the shape again. The object files go into a\n"
    "folder beside the scene, named after it (OUT-objects), one per object and detail level.\n"
    "\n"
    "  -o OUT.lws        the scene file to write (default: the shape's name with .lws, in the\n"
    "                    current folder)\n"
    "  --kam FILE.kam    also import the sequences of a sequence file, on the nodes of the same names\n"
    "  --plugin FILE.p   the exporter's plug-in file that loads the scene and saves its settings\n"
    "                    (default: the KestrelKSHExporter.p installed beside kshimport)\n"
    "  --quiet           do not list what the host's files cannot hold\n"
    "  --help            print this text\n"
    "  --version         print the version\n"
    "\n"
    "Exit status: 0 written, 1 a file could not be read or written, 2 usage error.\n";

struct Options {
    std::string shape;
    std::string output;
    std::vector<std::string> kams;
    std::string plugin;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

int usageError(const std::string& problem) {
    std::cerr << "kshimport: " << problem << "\n" << kUsage;
    return kExitUsage;
}

std::string parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg == "-o" || arg == "--output" || arg == "--kam" || arg == "--plugin") {
            if (i + 1 >= argc || *argv[i + 1] == '\0')
                return std::string(arg) + " needs a file name";
            std::string& value = arg == "--kam"      ? options.kams.emplace_back()
                                 : arg == "--plugin" ? options.plugin
                                                     : options.output;
            value = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && options.shape.empty()) {
            options.shape = arg;
        } else {
            return "unknown argument " + std::string(arg);
        }
    }
    if (!options.help && !options.version && options.shape.empty())
        return "the shape file to import is missing";
    return {};
}

struct Written {
    fs::path path;
    std::string bytes;
};

// The shape and the sequence files, read whole and checked; false after
// saying why on standard error.
bool readInputs(const Options& options, kshinfo::ShapeFileInfo& shape,
                std::vector<kshimport::SequenceSource>& sequenceFiles) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!kshinfo::readWholeFile(options.shape, bytes, error)) {
        std::cerr << "error: " << error << "\n";
        return false;
    }
    kshinfo::ReadResult<kshinfo::ShapeFileInfo> read = kshinfo::readShapeFile(bytes);
    if (!read.file) {
        std::cerr << "error: " << options.shape << ": " << read.error << "\n";
        return false;
    }
    shape = std::move(*read.file);
    for (const std::string& kam : options.kams) {
        std::vector<std::uint8_t> kamBytes;
        if (!kshinfo::readWholeFile(kam, kamBytes, error)) {
            std::cerr << "error: " << error << "\n";
            return false;
        }
        kshinfo::ReadResult<kshinfo::SequenceFileInfo> sequences = kshinfo::readSequenceFile(kamBytes);
        if (!sequences.file) {
            std::cerr << "error: " << kam << ": " << sequences.error << "\n";
            return false;
        }
        sequenceFiles.push_back({kam, std::move(*sequences.file)});
    }
    return true;
}

// The object files' bytes at their paths; false after saying why.
bool objectFiles(const kshimport::Plan& plan, const fs::path& sceneFolder, std::vector<Written>& files) {
    for (const kshimport::ObjectFile& object : plan.objectFiles) {
        const headless::lwo2::WriteResult written = headless::lwo2::writeLwo2(object.object);
        if (!written.ok()) {
            std::cerr << "error: " << object.path << ": " << written.error << "\n";
            return false;
        }
        files.push_back({sceneFolder / object.path, std::string(written.bytes.begin(), written.bytes.end())});
    }
    return true;
}

// No output may be a file being read (the shape, a sequence file, the
// plug-in file), nor two outputs one file.
bool outputsClash(const Options& options, const std::string& plugin, const std::vector<fs::path>& outputs) {
    std::vector<RunFile> written;
    for (const fs::path& output : outputs)
        written.push_back({written.empty() ? "the scene" : "the object file", output.string()});
    std::vector<RunFile> read{{"the shape", options.shape}, {"the plug-in file", plugin}};
    for (const std::string& kam : options.kams)
        read.push_back({"--kam", kam});
    if (std::string clash = clashingFiles(written, read); !clash.empty()) {
        std::cerr << "error: " << clash << "\n";
        return true;
    }
    return false;
}

bool writeAll(const std::vector<Written>& files) {
    for (const Written& file : files) {
        if (std::string problem; !base::writeFileSafely(file.path.string(), file.bytes, problem)) {
            std::cerr << "error: " << problem << "\n";
            return false;
        }
    }
    return true;
}

void printNotes(const Options& options, const std::vector<std::string>& notes) {
    if (!options.quiet)
        for (const std::string& note : notes)
            std::cerr << "info: " << note << "\n";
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
    if (options.version) {
        std::cout << "kshimport " << KESTREL_VERSION << "\n";
        return kExitWritten;
    }

    kshinfo::ShapeFileInfo shape;
    std::vector<kshimport::SequenceSource> sequenceFiles;
    if (!readInputs(options, shape, sequenceFiles))
        return kExitFailed;

    const fs::path shapePath = options.shape;
    const fs::path scenePath =
        options.output.empty() ? fs::path(shapePath.stem().string() + ".lws") : fs::path(options.output);
    const std::string objectFolder = scenePath.stem().string() + "-objects";
    kshimport::Plan plan =
        kshimport::planImport(shape, sequenceFiles, objectFolder, shapePath.stem().string() + ".ksh");
    if (plan.items.size() > kMostSceneItems) {
        std::cerr << "error: " << options.shape << " makes " << plan.items.size()
                  << " items; a scene holds at most " << kMostSceneItems << "\n";
        return kExitFailed;
    }
    kshimport::numberItems(plan);

    // Everything is made and checked before anything is written.
    std::vector<Written> files;
    if (!objectFiles(plan, scenePath.parent_path(), files))
        return kExitFailed;
    std::vector<fs::path> outputs{scenePath};
    for (const Written& file : files)
        outputs.push_back(file.path);
    const std::string plugin = exporterPluginFile(options.plugin);
    if (outputsClash(options, plugin, outputs))
        return kExitFailed;
    const headless::lws::ReadResult scene =
        headless::lws::readLws(kshimport::sceneText(plan), scenePath.string());
    if (!scene.ok()) {
        std::cerr << "error: the scene made for " << options.shape << " does not read back: " << scene.error
                  << "\n";
        return kExitFailed;
    }
    kshimport::ExporterHost exporter;
    if (std::string problem = exporter.load(plugin); !problem.empty()) {
        std::cerr << "error: " << problem << "\n";
        return kExitFailed;
    }
    printNotes(options, plan.notes);

    std::error_code ec;
    fs::create_directories(scenePath.parent_path() / objectFolder, ec);
    if (ec) {
        std::cerr << "error: " << (scenePath.parent_path() / objectFolder).string()
                  << ": cannot create the folder: " << ec.message() << "\n";
        return kExitFailed;
    }
    if (!writeAll(files))
        return kExitFailed;
    // The objects are in place: the host loads the scene, and the exporter
    // saves its settings into it.
    headless::SaveStream settings(headless::Encoding::Text);
    kshimport::saveSettings(plan, settings);
    const kshimport::SavedScene saved = exporter.save(*scene.scene, scenePath, settings);
    printNotes(options, saved.notes);
    if (!saved.ok()) {
        std::cerr << "error: " << scenePath.string() << ": " << saved.error << "\n";
        return kExitFailed;
    }
    if (!writeAll({{scenePath, saved.text}}))
        return kExitFailed;
    return kExitWritten;
}
