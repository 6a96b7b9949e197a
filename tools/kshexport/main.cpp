// kshexport: writes Kestrel shape files from the command line.
//
// For now it knows one scene, the embedded demo shape:
//   kshexport --demo OUT.ksh
// Exit codes: 0 written, 1 the file could not be opened or written or the
// writer refused the shape (the message says why), 2 bad arguments.
#include "demo_shape.h"
#include "shape/shape_writer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

void printUsage(std::ostream& out) {
    out << "usage: kshexport --demo OUT.ksh\n"
           "\n"
           "  --demo OUT.ksh  build the embedded demo shape and write it to OUT.ksh\n"
           "  --help          show this text\n"
           "\n"
           "exit status: 0 written, 1 write failure or refused shape, 2 bad arguments\n";
}

int usageError(const std::string& problem) {
    std::cerr << "kshexport: " << problem << "\n";
    printUsage(std::cerr);
    return 2;
}

int exportDemo(const std::string& path) {
    const KSH::Shape shape = KestrelDemo::buildDemoShape();
    // Check before the file is opened, so that a refused shape leaves no file behind.
    const std::vector<std::string> problems = KSH::checkShape(shape);
    if (!problems.empty()) {
        std::cerr << "kshexport: the demo shape cannot be written: " << problems.front() << "\n";
        return 1;
    }
    std::ofstream file(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        std::cerr << "kshexport: cannot open " << path << " for writing: " << std::strerror(errno) << "\n";
        return 1;
    }
    KSH::WriteResult result = KSH::writeShape(shape, file);
    file.close();
    if (result.ok && file.fail()) {
        result = {false, "closing the file failed (disk full or write error); the file is incomplete"};
    }
    if (!result.ok) {
        std::cerr << "kshexport: " << path << ": " << result.message << "\n";
        return 1;
    }
    std::cout << "kshexport: wrote the demo shape to " << path << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(std::cout);
        return 0;
    }
    if (argc < 2) {
        return usageError("missing arguments");
    }
    if (std::strcmp(argv[1], "--demo") != 0) {
        return usageError(std::string("unknown option ") + argv[1]);
    }
    if (argc != 3) {
        return usageError(argc < 3 ? "--demo needs the output file name" : "too many arguments");
    }
    const std::string path = argv[2];
    if (path.empty()) {
        return usageError("the output file name is empty");
    }
    return exportDemo(path);
}
