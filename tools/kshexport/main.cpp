// kshexport: the exporter from the command line. It runs the module on the
// headless host, as the host would, and exports the embedded demo scene:
//
//   kshexport [-o OUT.ksh] [--quiet]
//
// The progress monitor and the host's messages go to standard error.
// Exit codes: 0 written, 1 the export failed (the host's error message says
// why), 2 bad arguments.
#include "build/export_command.h"
#include "demo_scene.h"
#include "headless/host.h"
#include "host/services.h"
#include "progress_printer.h"
#include "settings/object_list.h"
#include "settings/save_set_list.h"
#include "settings/text.h"

#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage = "usage: kshexport [-o OUT.ksh] [--quiet]\n"
                               "\n"
                               "Exports the embedded demo scene as a Kestrel shape file.\n"
                               "\n"
                               "  -o OUT.ksh   the file to write (default: demo.ksh in the current folder)\n"
                               "  --quiet      show only errors, not the progress monitor\n"
                               "  --help       print this text\n"
                               "\n"
                               "Exit status: 0 written, 1 the export failed, 2 usage error.\n";

struct Options {
    std::string output = "demo.ksh";
    bool quiet = false;
    bool help = false;
};

int usageError(const std::string& problem) {
    std::cerr << "kshexport: " << problem << "\n" << kUsage;
    return kExitUsage;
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
            if (options.output.size() > kPathChars)
                return "the output file name is longer than " + std::to_string(kPathChars) + " characters";
        } else {
            return "unknown argument " + std::string(arg);
        }
    }
    return {};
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

    // What the host does before it calls the export: the scene, the
    // module's service tables, the save set and its object records.
    headless::Host host;
    KestrelDemo::DemoItems items = KestrelDemo::buildDemoScene(host.scene());
    if (acquireHostServices(headless::Host::global()) != AFUNC_OK) {
        std::cerr << "kshexport: the module could not obtain the host's services\n";
        return kExitFailed;
    }
    CLWData* data = moduleSaveSets().create();
    refreshObjects(*data);
    KestrelDemo::configureDemoSaveSet(*data, items, options.output);

    std::unique_ptr<ProgressPrinter> printer;
    std::ostream echo(nullptr);
    if (!options.quiet) {
        printer = std::make_unique<ProgressPrinter>(std::cerr, ::isatty(STDERR_FILENO) == 1);
        echo.rdbuf(printer.get());
        host.setEcho(&echo);
    }
    ExportResult result = exportShapeFile(*data);
    host.setEcho(nullptr);
    if (printer)
        printer->finish();
    else
        printErrors(host);

    moduleSaveSets().destroyAll();
    resetHostServices();
    return result == ExportResult::Written ? kExitWritten : kExitFailed;
}
